/*
 * Names mouse buttons, matches button bindings against button events, and makes transformed copies
 * for local coordinates. Matching follows the same modifier rules as key events, comparing
 * button_index instead of a key code.
 */
#include <godot_cpp/classes/input_event_mouse_button.hpp>

namespace godot {

String InputEventMouseButton::as_text() const {
	switch (button_index) {
		case MOUSE_BUTTON_LEFT:
			return "Left Mouse Button";
		case MOUSE_BUTTON_RIGHT:
			return "Right Mouse Button";
		case MOUSE_BUTTON_MIDDLE:
			return "Middle Mouse Button";
		default:
			// Buttons other than left, right and middle show their number, e.g. index 4 reads
			// "Mouse Button 4".
			return "Mouse Button " + String::num_int64(static_cast<int64_t>(button_index));
	}
}

bool InputEventMouseButton::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
		bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	(void)p_deadzone;
	const Ref<InputEventMouseButton> button = p_event;
	if (button.is_null()) {
		return false;
	}
	bool match = button_index == button->button_index;
	const uint64_t action_mask = get_modifiers_mask();
	const uint64_t event_mask = button->get_modifiers_mask();
	// Only a press must carry the binding's modifiers; a release matches with any modifiers, so
	// letting go of Ctrl before the button still ends a Ctrl+click action.
	if (button->is_pressed()) {
		match = match && (action_mask & event_mask) == action_mask;
	}
	if (p_exact_match) {
		match = match && action_mask == event_mask;
	}
	if (match) {
		const bool button_pressed = button->is_pressed();
		if (r_pressed != nullptr) {
			*r_pressed = button_pressed;
		}
		// Strength and raw strength are 1 when pressed and 0 when released; p_deadzone is ignored.
		const float strength = button_pressed ? 1.0f : 0.0f;
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
	}
	return match;
}

Ref<InputEvent> InputEventMouseButton::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	// Builds a new event, so this one keeps its own coordinates.
	Ref<InputEventMouseButton> copy;
	copy.instantiate();
	copy_mouse_to(copy.ptr());
	// The offset is added before transforming: position (10, 5), offset (2, 0) and a pure
	// translation by (100, 0) give (112, 5). global_position is kept as copied.
	copy->set_position(p_xform.xform(get_position() + p_local_ofs));
	copy->factor = factor;
	copy->button_index = button_index;
	copy->pressed = pressed;
	copy->canceled = canceled;
	copy->double_click = double_click;
	return copy;
}

void InputEventMouseButton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_factor", "factor"), &InputEventMouseButton::set_factor);
	ClassDB::bind_method(D_METHOD("get_factor"), &InputEventMouseButton::get_factor);
	ClassDB::bind_method(D_METHOD("set_button_index", "button_index"), &InputEventMouseButton::set_button_index_value);
	ClassDB::bind_method(D_METHOD("get_button_index"), &InputEventMouseButton::get_button_index_value);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventMouseButton::set_pressed);
	ClassDB::bind_method(D_METHOD("set_canceled", "canceled"), &InputEventMouseButton::set_canceled);
	ClassDB::bind_method(D_METHOD("set_double_click", "double_click"), &InputEventMouseButton::set_double_click);
	ClassDB::bind_method(D_METHOD("is_double_click"), &InputEventMouseButton::is_double_click);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "factor"), "set_factor", "get_factor");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "button_index"), "set_button_index", "get_button_index");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "canceled"), "set_canceled", "is_canceled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "double_click"), "set_double_click", "is_double_click");
}

} // namespace godot
