/*
 * Registers window_id with ClassDB as a script property backed by set_window_id and get_window_id.
 */
#include <godot_cpp/classes/input_event_from_window.hpp>

namespace godot {

void InputEventFromWindow::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_window_id", "id"), &InputEventFromWindow::set_window_id);
	ClassDB::bind_method(D_METHOD("get_window_id"), &InputEventFromWindow::get_window_id);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "window_id"), "set_window_id", "get_window_id");
}

} // namespace godot
