/*
 * Builds synthetic input events and passes each one directly to the Input singleton, as a user's
 * touches, keys, actions and mouse use would arrive. The object remembers which touch indices are
 * down and where they are (fingers), and which mouse buttons are held and where the pointer last
 * was. This lets releases, drags and motions carry matching positions, relative moves and button
 * masks. Helpers such as tap, click_on, drag_slider and pick_option combine these basic events at
 * global positions taken from controls.
 */
#include <godot_standin_harness/user_input.hpp>

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/input_event_screen_drag.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/v_slider.hpp>
#include <godot_standin/class_access.hpp>

namespace godot::standin::testing {

namespace {

void send(const Ref<InputEvent> &p_event) {
	Input::get_singleton()->parse_input_event(p_event);
}

// Button n maps to bit n-1, so button 3 gives 0b100; MOUSE_BUTTON_NONE contributes no bit.
uint64_t mask_of(MouseButton p_button) {
	return p_button == MOUSE_BUTTON_NONE ? 0 : uint64_t(1) << (static_cast<uint64_t>(p_button) - 1);
}

} // namespace

void UserInput::touch_press(int32_t p_index, const Vector2 &p_position) {
	fingers[p_index] = p_position;
	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	touch->set_index(p_index);
	touch->set_position(p_position);
	touch->set_pressed(true);
	send(touch);
}

// Releases at the finger's last recorded position, or at Vector2() when that index is not down.
void UserInput::touch_release(int32_t p_index) {
	touch_release(p_index, finger_position(p_index));
}

void UserInput::touch_release(int32_t p_index, const Vector2 &p_position) {
	fingers.erase(p_index);
	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	touch->set_index(p_index);
	touch->set_position(p_position);
	touch->set_pressed(false);
	send(touch);
}

// Moves relative to the finger's recorded position; an index that is not down starts from
// Vector2() and is then recorded as down, without any press event.
void UserInput::touch_drag(int32_t p_index, const Vector2 &p_relative) {
	const Vector2 position = finger_position(p_index) + p_relative;
	fingers[p_index] = position;
	Ref<InputEventScreenDrag> drag;
	drag.instantiate();
	drag->set_index(p_index);
	drag->set_position(position);
	drag->set_relative(p_relative);
	drag->set_screen_relative(p_relative);
	send(drag);
}

Vector2 UserInput::finger_position(int32_t p_index) const {
	const auto found = fingers.find(p_index);
	return found != fingers.end() ? found->second : Vector2();
}

void UserInput::key_press(Key p_key, bool p_echo) {
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(p_key);
	key->set_physical_keycode(p_key);
	key->set_pressed(true);
	key->set_echo(p_echo);
	send(key);
}

void UserInput::key_release(Key p_key) {
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(p_key);
	key->set_physical_keycode(p_key);
	key->set_pressed(false);
	send(key);
}

void UserInput::key_tap(Key p_key) {
	key_press(p_key);
	key_release(p_key);
}

// Sends a press and a release for each character. Lowercase letters map to the uppercase keycode
// ('a' gives KEY_A), other ASCII characters to their own code, and anything else to KEY_NONE. Only
// the press carries the unicode value, and shift is reported only for 'A' to 'Z'.
void UserInput::type_text(const String &p_text) {
	for (int64_t i = 0; i < p_text.length(); ++i) {
		const char32_t character = p_text.ptr()[i];
		Key keycode = KEY_NONE;
		if (character >= U'a' && character <= U'z') {
			keycode = static_cast<Key>(character - U'a' + U'A');
		} else if (character < 128) {
			keycode = static_cast<Key>(character);
		}
		for (const bool pressed : { true, false }) {
			Ref<InputEventKey> key;
			key.instantiate();
			key->set_keycode(keycode);
			key->set_physical_keycode(keycode);
			key->set_unicode(pressed ? character : 0);
			key->set_shift_pressed(character >= U'A' && character <= U'Z');
			key->set_pressed(pressed);
			send(key);
		}
	}
}

void UserInput::action_press(const StringName &p_action, float p_strength) {
	Ref<InputEventAction> action;
	action.instantiate();
	action->set_action(p_action);
	action->set_pressed(true);
	action->set_strength(p_strength);
	send(action);
}

void UserInput::action_release(const StringName &p_action) {
	Ref<InputEventAction> action;
	action.instantiate();
	action->set_action(p_action);
	action->set_pressed(false);
	send(action);
}

void UserInput::mouse_press(MouseButton p_button, const Vector2 &p_position) {
	mouse_buttons |= mask_of(p_button);
	mouse_position = p_position;
	Ref<InputEventMouseButton> button;
	button.instantiate();
	button->set_button_index(p_button);
	button->set_position(p_position);
	button->set_global_position(p_position);
	button->set_button_mask(mouse_buttons);
	button->set_pressed(true);
	send(button);
}

// Clears the button's bit before building the event, so the release's mask no longer contains it,
// whereas a press's mask does contain its own button.
void UserInput::mouse_release(MouseButton p_button, const Vector2 &p_position) {
	mouse_buttons &= ~mask_of(p_button);
	mouse_position = p_position;
	Ref<InputEventMouseButton> button;
	button.instantiate();
	button->set_button_index(p_button);
	button->set_position(p_position);
	button->set_global_position(p_position);
	button->set_button_mask(mouse_buttons);
	button->set_pressed(false);
	send(button);
}

void UserInput::mouse_click(MouseButton p_button, const Vector2 &p_position) {
	mouse_press(p_button, p_position);
	mouse_release(p_button, p_position);
}

void UserInput::mouse_move(const Vector2 &p_position) {
	Ref<InputEventMouseMotion> motion;
	motion.instantiate();
	motion->set_position(p_position);
	motion->set_global_position(p_position);
	// Relative motion is measured from the position of the last press, release or move.
	motion->set_relative(p_position - mouse_position);
	motion->set_screen_relative(p_position - mouse_position);
	motion->set_button_mask(mouse_buttons);
	mouse_position = p_position;
	send(motion);
}

// Picks the lowest touch index not currently down, so a tap while fingers 0 and 1 are held goes
// out as finger 2 and leaves their recorded state unchanged.
void UserInput::tap(const Vector2 &p_position) {
	int32_t finger = 0;
	while (fingers.contains(finger)) {
		++finger;
	}
	touch_press(finger, p_position);
	touch_release(finger, p_position);
}

void UserInput::click_on(const Control *p_control) {
	mouse_click(MOUSE_BUTTON_LEFT, centre_of(p_control));
}

void UserInput::tap_on(const Control *p_control) {
	tap(centre_of(p_control));
}

Vector2 UserInput::centre_of(const Control *p_control) {
	return point_on(p_control, p_control->get_size() / 2);
}

// Maps a local point through the control's transform, including the canvas transform, to give the
// position that mouse and touch events carry.
Vector2 UserInput::point_on(const Control *p_control, const Vector2 &p_local) {
	return p_control->get_global_transform_with_canvas().xform(p_local);
}

namespace {

// Finds the point at p_ratio along the slider's track. Horizontal sliders measure from the left
// edge at mid-height. A VSlider measures from the bottom, so ratio 0.25 on a slider 100 high lands
// at local y 75.
Vector2 slider_point(const Slider *p_slider, double p_ratio) {
	const Vector2 size = p_slider->get_size();
	if (Object::cast_to<VSlider>(p_slider) != nullptr) {
		return UserInput::point_on(p_slider, Vector2(size.x / 2, real_t((1.0 - p_ratio) * size.y)));
	}
	return UserInput::point_on(p_slider, Vector2(real_t(p_ratio * size.x), size.y / 2));
}

} // namespace

// Sends exactly one motion event between the press and the release, jumping straight to the end
// ratio.
void UserInput::drag_slider(const Slider *p_slider, double p_from_ratio, double p_to_ratio) {
	mouse_press(MOUSE_BUTTON_LEFT, slider_point(p_slider, p_from_ratio));
	mouse_move(slider_point(p_slider, p_to_ratio));
	mouse_release(MOUSE_BUTTON_LEFT, slider_point(p_slider, p_to_ratio));
}

// Opens the popup by clicking the button's centre, then clicks the centre of the rectangle that
// OptionButtonAccess reports for item p_index.
void UserInput::pick_option(const OptionButton *p_button, int32_t p_index) {
	click_on(p_button);
	const Rect2 item = standin::OptionButtonAccess::popup_item_rect(p_button, p_index);
	mouse_click(MOUSE_BUTTON_LEFT, item.get_center());
}

void UserInput::click_slider(const Slider *p_slider, double p_ratio) {
	mouse_click(MOUSE_BUTTON_LEFT, slider_point(p_slider, p_ratio));
}

} // namespace godot::standin::testing
