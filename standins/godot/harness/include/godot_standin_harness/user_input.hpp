#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <map>

namespace godot {
class Control;
class OptionButton;
class Slider;
} // namespace godot

namespace godot::standin::testing {

// Acts as the user: each call queues the event the platform would report, through
// Input::parse_input_event; the next engine iteration delivers it at its start.
//
//   UserInput user;
//   user.touch_press(0, { 800, 300 });
//   engine.iterations(1);
class UserInput {
public:
	// Fingers, told apart by index. A release or drag of a finger that is not down still sends
	// the event (at (0, 0) for an unknown finger), as a misbehaving platform could.
	void touch_press(int32_t p_index, const Vector2 &p_position);
	void touch_release(int32_t p_index);
	void touch_release(int32_t p_index, const Vector2 &p_position);
	// Moves the finger by p_relative from where it is.
	void touch_drag(int32_t p_index, const Vector2 &p_relative);
	Vector2 finger_position(int32_t p_index) const;

	// Keys carry the same keycode and physical keycode (a US layout).
	void key_press(Key p_key, bool p_echo = false);
	void key_release(Key p_key);
	void key_tap(Key p_key);
	// Each character as a key press carrying it as unicode (with the key of a US layout for
	// ASCII, none else), then the release: what a keyboard gives the focused control.
	void type_text(const String &p_text);
	// Enter, which submits a line edit's text.
	void press_enter() { key_tap(KEY_ENTER); }

	// InputEventAction events.
	void action_press(const StringName &p_action, float p_strength = 1.0f);
	void action_release(const StringName &p_action);

	void mouse_press(MouseButton p_button, const Vector2 &p_position);
	void mouse_release(MouseButton p_button, const Vector2 &p_position);
	// Press and release at one point.
	void mouse_click(MouseButton p_button, const Vector2 &p_position);
	void mouse_move(const Vector2 &p_position);

	// A finger not down touches the point and lifts again.
	void tap(const Vector2 &p_position);
	// A left click or a tap on the middle of the control, where the viewport shows it (its
	// rectangle's centre through its canvas transform). Whether it gets there is the GUI's call:
	// a control above it, a hidden one or a disabled button behave as for a real user.
	void click_on(const Control *p_control);
	void tap_on(const Control *p_control);
	static Vector2 centre_of(const Control *p_control);
	// A point of the control given in its own frame, where the viewport shows it.
	static Vector2 point_on(const Control *p_control, const Vector2 &p_local);

	// A left press at p_from_ratio along the slider's bar, a move to p_to_ratio, a release.
	// Ratio 0 is the minimum's end (the left, or a vertical slider's bottom).
	void drag_slider(const Slider *p_slider, double p_from_ratio, double p_to_ratio);
	// A left click at p_ratio along the bar.
	void click_slider(const Slider *p_slider, double p_ratio);

	// A click on the option button, which opens its list, then a click on the item where the list
	// shows it. Queued at once: the list is placed by the button's current rectangle.
	void pick_option(const OptionButton *p_button, int32_t p_index);

private:
	std::map<int32_t, Vector2> fingers;
	uint64_t mouse_buttons = 0;
	Vector2 mouse_position;
};

} // namespace godot::standin::testing
