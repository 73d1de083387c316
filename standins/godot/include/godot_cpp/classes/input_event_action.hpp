/*
 * An event that names an action directly instead of carrying device input. It holds a pressed
 * state, a strength and an event index, and it overrides action_match so that matching compares
 * action entries rather than keys or buttons.
 */
#pragma once

#include <godot_cpp/classes/input_event.hpp>

namespace godot {

// An action pressed or released by name, without a device event behind it.
class InputEventAction : public InputEvent {
	GDSTANDIN_ENGINE_CLASS(InputEventAction, InputEvent)

public:
	void set_action(const StringName &p_action) { action = p_action; }
	StringName get_action() const { return action; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	bool is_pressed() const override { return pressed; }
	void set_strength(float p_strength) { strength = p_strength; }
	float get_strength() const { return strength; }
	// Starts at -1, the same index InputMap reports as matched for an InputEventAction.
	void set_event_index(int32_t p_index) { event_index = p_index; }
	int32_t get_event_index() const { return event_index; }
	String as_text() const override;

	bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
			float *r_strength, float *r_raw_strength) const override;

protected:
	static void _bind_methods();

private:
	StringName action;
	bool pressed = false;
	// Defaults to 1, so a pressed action built without set_strength reports full strength.
	float strength = 1;
	int32_t event_index = -1;
};

} // namespace godot
