/*
 * CapsuleShape3D's setters keep the height at least twice the radius. Each clamps the other value
 * instead of refusing, and reports the change through _standin_changed(). Negative values are
 * refused and leave both values unchanged.
 */
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>

namespace godot {

void CapsuleShape3D::set_radius(float p_radius) {
	ERR_FAIL_COND_MSG(p_radius < 0, "CapsuleShape3D radius cannot be negative.");
	radius = p_radius;
	// Raising the radius grows the height to fit: radius 1 with height 1.5 makes the height 2.
	if (height < radius * 2.0f) {
		height = radius * 2.0f;
	}
	_standin_changed();
}

void CapsuleShape3D::set_height(float p_height) {
	ERR_FAIL_COND_MSG(p_height < 0, "CapsuleShape3D height cannot be negative.");
	height = p_height;
	// Lowering the height shrinks the radius to fit: height 1 with radius 0.75 makes the radius
	// 0.5.
	if (radius > height * 0.5f) {
		radius = height * 0.5f;
	}
	_standin_changed();
}

void CapsuleShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_radius", "radius"), &CapsuleShape3D::set_radius);
	ClassDB::bind_method(D_METHOD("get_radius"), &CapsuleShape3D::get_radius);
	ClassDB::bind_method(D_METHOD("set_height", "height"), &CapsuleShape3D::set_height);
	ClassDB::bind_method(D_METHOD("get_height"), &CapsuleShape3D::get_height);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "radius", PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater,suffix:m"), "set_radius", "get_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "height", PROPERTY_HINT_RANGE, "0.001,100,0.001,or_greater,suffix:m"), "set_height", "get_height");
}

} // namespace godot
