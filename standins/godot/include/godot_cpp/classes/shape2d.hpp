#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

// A 2D collision shape; here only for picking.
class Shape2D : public Resource {
	GDSTANDIN_ENGINE_CLASS(Shape2D, Resource)

public:
	Shape2D() = default;

	// In the shape's own coordinates, edges included.
	virtual bool _standin_has_point(const Vector2 &p_point) const {
		(void)p_point;
		return false;
	}

protected:
	static void _bind_methods() {}
};

} // namespace godot
