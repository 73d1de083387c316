/*
 * Lets an InputEventAction, an event that names an action directly, match only another
 * InputEventAction with the same action name, reporting that event's pressed state and strength;
 * action, pressed, strength and event_index are exposed to scripts.
 */
#include <godot_cpp/classes/input_event_action.hpp>

namespace godot {

String InputEventAction::as_text() const {
	return "InputMap Action";
}

bool InputEventAction::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone,
		bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	(void)p_exact_match;
	(void)p_deadzone;
	// Converting the Ref to the derived type yields null for any other event class, which then
	// never matches.
	const Ref<InputEventAction> other = p_event;
	if (other.is_null()) {
		return false;
	}
	const bool match = action == other->action;
	if (match) {
		const bool other_pressed = other->is_pressed();
		if (r_pressed != nullptr) {
			*r_pressed = other_pressed;
		}
		// A released action reports 0 even if its strength field is not 0, and raw strength gets
		// the same value because neither deadzone nor exact matching is applied.
		const float other_strength = other_pressed ? other->strength : 0.0f;
		if (r_strength != nullptr) {
			*r_strength = other_strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = other_strength;
		}
	}
	return match;
}

void InputEventAction::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_action", "action"), &InputEventAction::set_action);
	ClassDB::bind_method(D_METHOD("get_action"), &InputEventAction::get_action);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventAction::set_pressed);
	ClassDB::bind_method(D_METHOD("set_strength", "strength"), &InputEventAction::set_strength);
	ClassDB::bind_method(D_METHOD("get_strength"), &InputEventAction::get_strength);
	ClassDB::bind_method(D_METHOD("set_event_index", "index"), &InputEventAction::set_event_index);
	ClassDB::bind_method(D_METHOD("get_event_index"), &InputEventAction::get_event_index);
	ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "action"), "set_action", "get_action");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "strength"), "set_strength", "get_strength");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "event_index"), "set_event_index", "get_event_index");
}

} // namespace godot
