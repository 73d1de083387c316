/*
 * A key event that carries three independent identities, keycode, physical keycode and key label,
 * along with the typed character, the pressed flag and the echo flag. The modifier flags come from
 * InputEventWithModifiers. The private *_value pairs convert between Key or char32_t and int64_t,
 * so the property binding can use plain integers while the public API stays typed.
 */
#pragma once

#include <godot_cpp/classes/input_event_with_modifiers.hpp>

namespace godot {

// A key pressed or released. An action's key event matches by keycode when it has one, else by
// physical keycode, else by key label.
class InputEventKey : public InputEventWithModifiers {
	GDSTANDIN_ENGINE_CLASS(InputEventKey, InputEventWithModifiers)

public:
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	bool is_pressed() const override { return pressed; }
	void set_keycode(Key p_keycode) { keycode = p_keycode; }
	Key get_keycode() const { return keycode; }
	void set_physical_keycode(Key p_keycode) { physical_keycode = p_keycode; }
	Key get_physical_keycode() const { return physical_keycode; }
	void set_key_label(Key p_label) { key_label = p_label; }
	Key get_key_label() const { return key_label; }
	void set_unicode(char32_t p_unicode) { unicode = p_unicode; }
	char32_t get_unicode() const { return unicode; }
	// Echo marks a key repeat. It overrides the base's constant false, so
	// InputEvent::is_action_pressed can reject repeats unless p_allow_echo is set.
	void set_echo(bool p_echo) { echo = p_echo; }
	bool is_echo() const override { return echo; }
	String as_text() const override;

	// Follows the class rule: keycode first, then physical keycode, then key label, whichever the
	// action's event has set.
	bool action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
			float *r_strength, float *r_raw_strength) const override;

protected:
	static void _bind_methods();

private:
	// Property accessors: the binding's types are plain integers.
	void set_keycode_value(int64_t p_keycode) { keycode = static_cast<Key>(p_keycode); }
	int64_t get_keycode_value() const { return static_cast<int64_t>(keycode); }
	void set_physical_keycode_value(int64_t p_keycode) { physical_keycode = static_cast<Key>(p_keycode); }
	int64_t get_physical_keycode_value() const { return static_cast<int64_t>(physical_keycode); }
	void set_key_label_value(int64_t p_label) { key_label = static_cast<Key>(p_label); }
	int64_t get_key_label_value() const { return static_cast<int64_t>(key_label); }
	// Converting from int64_t keeps only the low bits on the usual 32-bit char32_t, so 0x100000041
	// stores 0x41.
	void set_unicode_value(int64_t p_unicode) { unicode = static_cast<char32_t>(p_unicode); }
	int64_t get_unicode_value() const { return static_cast<int64_t>(unicode); }

	bool pressed = false;
	// All three codes start at KEY_NONE. An action event with only a physical keycode set
	// therefore matches by physical key.
	Key keycode = KEY_NONE;
	Key physical_keycode = KEY_NONE;
	Key key_label = KEY_NONE;
	char32_t unicode = 0;
	bool echo = false;
};

} // namespace godot
