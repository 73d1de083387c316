/*
 * A mouse button event with a button index, pressed, canceled and double-click flags, and a
 * factor. It overrides action_match so that actions can be bound to buttons. It also overrides
 * xformed_by, so a control receives a copy whose position is taken into its local frame.
 */
#pragma once

#include <godot_cpp/classes/input_event_mouse.hpp>

namespace godot {

class InputEventMouseButton : public InputEventMouse {
	GDSTANDIN_ENGINE_CLASS(InputEventMouseButton, InputEventMouse)

public:
	void set_factor(float p_factor) { factor = p_factor; }
	float get_factor() const { return factor; }
	void set_button_index(MouseButton p_index) { button_index = p_index; }
	MouseButton get_button_index() const { return button_index; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	bool is_pressed() const override { return pressed; }
	// When canceled is set, is_released() returns false even while not pressed, because the base
	// counts an event as released only if it is neither pressed nor canceled.
	void set_canceled(bool p_canceled) { canceled = p_canceled; }
	bool is_canceled() const override { return canceled; }
	void set_double_click(bool p_double_click) { double_click = p_double_click; }
	bool is_double_click() const { return double_click; }
	String as_text() const override;

	bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
			float *r_strength, float *r_raw_strength) const override;
	// Returns a new event rather than this one, with p_local_ofs added before p_xform is applied,
	// as the base declares.
	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;

protected:
	static void _bind_methods();

private:
	// Property accessors: they cast the MouseButton enum to and from the plain integer that the
	// binding uses.
	void set_button_index_value(int64_t p_index) { button_index = static_cast<MouseButton>(p_index); }
	int64_t get_button_index_value() const { return static_cast<int64_t>(button_index); }

	// Factor starts at 1 and no button is set, so a freshly made event matches no button action.
	float factor = 1;
	MouseButton button_index = MOUSE_BUTTON_NONE;
	bool pressed = false;
	bool canceled = false;
	bool double_click = false;
};

} // namespace godot
