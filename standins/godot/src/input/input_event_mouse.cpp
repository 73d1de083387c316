/*
 * Copies the shared mouse state from one mouse event to another and registers button_mask,
 * position and global_position with ClassDB.
 */
#include <godot_cpp/classes/input_event_mouse.hpp>

namespace godot {

void InputEventMouse::copy_mouse_to(InputEventMouse *p_event) const {
	// Goes through copy_modifiers_to first, so device, window id and the four modifier flags
	// travel too; p_event must not be null, and callers overwrite position afterwards when
	// transforming.
	copy_modifiers_to(p_event);
	p_event->button_mask = button_mask;
	p_event->position = position;
	p_event->global_position = global_position;
}

void InputEventMouse::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_button_mask", "button_mask"), &InputEventMouse::set_button_mask_value);
	ClassDB::bind_method(D_METHOD("get_button_mask"), &InputEventMouse::get_button_mask_value);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &InputEventMouse::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventMouse::get_position);
	ClassDB::bind_method(D_METHOD("set_global_position", "global_position"), &InputEventMouse::set_global_position);
	ClassDB::bind_method(D_METHOD("get_global_position"), &InputEventMouse::get_global_position);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "button_mask"), "set_button_mask", "get_button_mask");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "global_position"), "set_global_position", "get_global_position");
}

} // namespace godot
