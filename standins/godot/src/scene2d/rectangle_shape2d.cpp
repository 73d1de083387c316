/*
 * Binds RectangleShape2D's size setter and getter and exposes them as a Vector2 property named
 * size.
 */
#include <godot_cpp/classes/rectangle_shape2d.hpp>

namespace godot {

void RectangleShape2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &RectangleShape2D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &RectangleShape2D::get_size);
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "size"), "set_size", "get_size");
}

} // namespace godot
