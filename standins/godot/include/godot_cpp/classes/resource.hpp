#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

// Shared data loaded from a path ("res://..."). The loader's cache knows a resource by its path
// only while the resource lives.
class Resource : public RefCounted {
	GDSTANDIN_ENGINE_CLASS(Resource, RefCounted)

public:
	Resource() = default;
	~Resource() override;

	String get_path() const { return path; }
	void set_path(const String &p_path);

protected:
	static void _bind_methods() {}

private:
	String path;
};

} // namespace godot
