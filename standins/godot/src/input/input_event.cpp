/*
 * Gives every input event its action queries by passing the event itself to the InputMap singleton
 * and reading back pressed state or strength, and registers the base event's methods and device
 * property with ClassDB. Matching against a binding is left to action_match and moving into local
 * coordinates to xformed_by, which the key, mouse and touch subclasses replace.
 */
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/input_map.hpp>

namespace godot {

bool InputEvent::is_action(const StringName &p_action, bool p_exact_match) const {
	return InputMap::get_singleton()->event_is_action(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match);
}

bool InputEvent::is_action_pressed(const StringName &p_action, bool p_allow_echo, bool p_exact_match) const {
	// Starts false because the map may leave it unwritten; the result also requires valid, so an
	// event unrelated to the action never reads as pressed.
	bool pressed = false;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)),
			p_action, p_exact_match, &pressed, nullptr, nullptr, nullptr);
	// Echo events count only when p_allow_echo is set, so a repeating held key gives false with
	// the default arguments.
	return valid && pressed && (p_allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName &p_action, bool p_exact_match) const {
	bool pressed = false;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)),
			p_action, p_exact_match, &pressed, nullptr, nullptr, nullptr);
	// A release is a valid match whose pressed state is false; an event that does not match the
	// action gives false here just as in is_action_pressed.
	return valid && !pressed;
}

float InputEvent::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	float strength = 0;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)),
			p_action, p_exact_match, nullptr, &strength, nullptr, nullptr);
	// An unmatched event gives 0 whatever the map may have written.
	return valid ? strength : 0.0f;
}

bool InputEvent::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
		float *r_strength, float *r_raw_strength) const {
	(void)p_event;
	(void)p_exact_match;
	(void)p_deadzone;
	(void)r_pressed;
	(void)r_strength;
	(void)r_raw_strength;
	// A bound event of the base type matches nothing, so InputMap never picks it; InputEventKey,
	// InputEventMouseButton and InputEventAction override this with their own rules.
	return false;
}

Ref<InputEvent> InputEvent::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	(void)p_xform;
	(void)p_local_ofs;
	// Returns this same object rather than a new one, so a caller that changes the result also
	// changes this event.
	return Ref<InputEvent>(const_cast<InputEvent *>(this));
}

void InputEvent::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_device", "device"), &InputEvent::set_device);
	ClassDB::bind_method(D_METHOD("get_device"), &InputEvent::get_device);
	// Values after the method pointer are defaults for the last parameters, so scripts can call
	// is_action with only the action and get exact_match false.
	ClassDB::bind_method(D_METHOD("is_action", "action", "exact_match"), &InputEvent::is_action, false);
	ClassDB::bind_method(D_METHOD("is_action_pressed", "action", "allow_echo", "exact_match"), &InputEvent::is_action_pressed,
			false, false);
	ClassDB::bind_method(D_METHOD("is_action_released", "action", "exact_match"), &InputEvent::is_action_released, false);
	ClassDB::bind_method(D_METHOD("get_action_strength", "action", "exact_match"), &InputEvent::get_action_strength, false);
	ClassDB::bind_method(D_METHOD("is_pressed"), &InputEvent::is_pressed);
	ClassDB::bind_method(D_METHOD("is_canceled"), &InputEvent::is_canceled);
	ClassDB::bind_method(D_METHOD("is_released"), &InputEvent::is_released);
	ClassDB::bind_method(D_METHOD("is_echo"), &InputEvent::is_echo);
	ClassDB::bind_method(D_METHOD("as_text"), &InputEvent::as_text);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "device"), "set_device", "get_device");
}

} // namespace godot
