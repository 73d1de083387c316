#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// A clickable control. A left click sends "button_down", then, on the release over the button,
// "pressed" (or "toggled" in toggle mode), then "button_up". A disabled button ignores input.
// The pointer's hovering is not tracked: "over the button" is where the release happens.
class BaseButton : public Control {
	GDSTANDIN_ENGINE_CLASS(BaseButton, Control)

public:
	BaseButton();

	void set_disabled(bool p_disabled);
	bool is_disabled() const { return disabled; }
	void set_toggle_mode(bool p_on) { toggle_mode = p_on; }
	bool is_toggle_mode() const { return toggle_mode; }
	// In toggle mode: sets the state and emits "toggled" when it changes.
	void set_pressed(bool p_pressed);
	void set_pressed_no_signal(bool p_pressed) { button_pressed = p_pressed; }
	bool is_pressed() const { return button_pressed; }

	void _standin_gui_input(const Ref<InputEvent> &p_event) override;

protected:
	static void _bind_methods();

private:
	void on_action(bool p_down, bool p_over);
	void activate();

	bool disabled = false;
	bool toggle_mode = false;
	bool button_pressed = false;
	bool pressing_inside = false;
};

} // namespace godot
