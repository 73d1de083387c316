/*
 * Holds the Shift, Alt, Ctrl and Meta flags shared by key and mouse events, folds them into one
 * bit mask for binding comparisons, and copies them together with device and window id onto
 * another event.
 */
#include <godot_cpp/classes/input_event_with_modifiers.hpp>

namespace godot {

uint64_t InputEventWithModifiers::get_modifiers_mask() const {
	// Each held modifier adds its KEY_MASK_ bit, so Shift with Ctrl gives KEY_MASK_SHIFT |
	// KEY_MASK_CTRL and no modifiers gives 0; key and mouse button action_match compare these
	// masks.
	uint64_t mask = 0;
	if (shift_pressed) {
		mask |= KEY_MASK_SHIFT;
	}
	if (alt_pressed) {
		mask |= KEY_MASK_ALT;
	}
	if (ctrl_pressed) {
		mask |= KEY_MASK_CTRL;
	}
	if (meta_pressed) {
		mask |= KEY_MASK_META;
	}
	return mask;
}

void InputEventWithModifiers::copy_modifiers_to(InputEventWithModifiers *p_event) const {
	// Device and window id are copied as well, so a transformed mouse copy keeps its source;
	// p_event must point to a live event.
	p_event->set_device(get_device());
	p_event->set_window_id(get_window_id());
	p_event->shift_pressed = shift_pressed;
	p_event->alt_pressed = alt_pressed;
	p_event->ctrl_pressed = ctrl_pressed;
	p_event->meta_pressed = meta_pressed;
}

void InputEventWithModifiers::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shift_pressed", "pressed"), &InputEventWithModifiers::set_shift_pressed);
	ClassDB::bind_method(D_METHOD("is_shift_pressed"), &InputEventWithModifiers::is_shift_pressed);
	ClassDB::bind_method(D_METHOD("set_alt_pressed", "pressed"), &InputEventWithModifiers::set_alt_pressed);
	ClassDB::bind_method(D_METHOD("is_alt_pressed"), &InputEventWithModifiers::is_alt_pressed);
	ClassDB::bind_method(D_METHOD("set_ctrl_pressed", "pressed"), &InputEventWithModifiers::set_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("is_ctrl_pressed"), &InputEventWithModifiers::is_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("set_meta_pressed", "pressed"), &InputEventWithModifiers::set_meta_pressed);
	ClassDB::bind_method(D_METHOD("is_meta_pressed"), &InputEventWithModifiers::is_meta_pressed);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "shift_pressed"), "set_shift_pressed", "is_shift_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "alt_pressed"), "set_alt_pressed", "is_alt_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "ctrl_pressed"), "set_ctrl_pressed", "is_ctrl_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "meta_pressed"), "set_meta_pressed", "is_meta_pressed");
}

} // namespace godot
