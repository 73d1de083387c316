/*
 * Registers the color accessors and exposes them as the Color property "color".
 */
#include <godot_cpp/classes/color_rect.hpp>

namespace godot {

void ColorRect::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_color", "color"), &ColorRect::set_color);
	ClassDB::bind_method(D_METHOD("get_color"), &ColorRect::get_color);
	ADD_PROPERTY(PropertyInfo(Variant::COLOR, "color"), "set_color", "get_color");
}

} // namespace godot
