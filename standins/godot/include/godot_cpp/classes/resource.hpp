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
	String get_name() const { return resource_name; }
	void set_name(const String &p_name) { resource_name = p_name; }
	// Each instance of a scene gets its own copy of a local resource the scene holds.
	void set_local_to_scene(bool p_enabled) { local_to_scene = p_enabled; }
	bool is_local_to_scene() const { return local_to_scene; }

	// A new resource of the same class with the same stored property values (no path); with
	// p_subresources, resources held directly in those values are duplicated too.
	Ref<Resource> duplicate(bool p_subresources = false) const;

protected:
	static void _bind_methods();

private:
	String path;
	String resource_name;
	bool local_to_scene = false;
};

} // namespace godot
