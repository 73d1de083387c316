#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

// A 2D texture: here only its size. Loaders give subclasses that know theirs.
class Texture2D : public Resource {
	GDSTANDIN_ENGINE_CLASS(Texture2D, Resource)

public:
	Texture2D() = default;

	virtual int32_t get_width() const { return 0; }
	virtual int32_t get_height() const { return 0; }
	Vector2 get_size() const { return Vector2(real_t(get_width()), real_t(get_height())); }

protected:
	static void _bind_methods();
};

} // namespace godot
