/*
 * Registers the text accessors and exposes them as the string property "text".
 */
#include <godot_cpp/classes/button.hpp>

namespace godot {

void Button::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_text", "text"), &Button::set_text);
	ClassDB::bind_method(D_METHOD("get_text"), &Button::get_text);
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "text"), "set_text", "get_text");
}

} // namespace godot
