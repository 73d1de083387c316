/*
 * Binds CircleShape2D's radius setter and getter and exposes them as a float property named
 * radius.
 */
#include <godot_cpp/classes/circle_shape2d.hpp>

namespace godot {

void CircleShape2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_radius", "radius"), &CircleShape2D::set_radius);
	ClassDB::bind_method(D_METHOD("get_radius"), &CircleShape2D::get_radius);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "radius"), "set_radius", "get_radius");
}

} // namespace godot
