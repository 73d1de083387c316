#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// A clickable control. A left click sends "button_down", then, on the release over the button,
// "pressed" (in toggle mode "toggled" first, then "pressed"), then "button_up". A disabled button
// ignores input. No button groups.
// The pointer's hovering is not tracked: "over the button" is where the release happens.
class BaseButton : public Control {
	GDSTANDIN_ENGINE_CLASS(BaseButton, Control)

public:
	enum ActionMode {
		ACTION_MODE_BUTTON_PRESS = 0,
		ACTION_MODE_BUTTON_RELEASE = 1,
	};

	BaseButton();

	void set_disabled(bool p_disabled);
	bool is_disabled() const { return disabled; }
	void set_toggle_mode(bool p_on) { toggle_mode = p_on; }
	bool is_toggle_mode() const { return toggle_mode; }
	// In toggle mode only: sets the state and emits "toggled" when it changes.
	void set_pressed(bool p_pressed);
	// In toggle mode only, without a signal.
	void set_pressed_no_signal(bool p_pressed);
	bool is_pressed() const { return button_pressed; }
	// Whether the press or the release (the default) activates the button.
	void set_action_mode(ActionMode p_mode) { action_mode = p_mode; }
	ActionMode get_action_mode() const { return action_mode; }

protected:
	static void _bind_methods();
	void _standin_gui_input(const Ref<InputEvent> &p_event) override;
	// The engine class's own reaction to an activation, before "pressed".
	virtual void _standin_pressed() {}

private:
	void on_action(bool p_down, bool p_over);
	void activate();
	void set_action_mode_value(int32_t p_mode) { action_mode = static_cast<ActionMode>(p_mode); }
	int32_t get_action_mode_value() const { return action_mode; }

	bool disabled = false;
	bool toggle_mode = false;
	bool button_pressed = false;
	bool pressing_inside = false;
	ActionMode action_mode = ACTION_MODE_BUTTON_RELEASE;
};

} // namespace godot
