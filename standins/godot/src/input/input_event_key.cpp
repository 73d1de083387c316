/*
 * Turns key events into text and decides whether a key binding matches an incoming key event.
 * as_text picks one of the three key codes and prefixes the held modifiers; action_match compares
 * the code the binding sets, then checks its modifier mask against the event's, and reports the
 * press as strength 1 or 0.
 */
#include <godot_cpp/classes/input_event_key.hpp>

namespace godot {

namespace {

// Names of the keys the stand-in knows; letters, digits and space are their characters.
String key_name(Key p_key) {
	switch (p_key) {
		case KEY_ESCAPE:
			return "Escape";
		case KEY_TAB:
			return "Tab";
		case KEY_BACKSPACE:
			return "Backspace";
		case KEY_ENTER:
			return "Enter";
		case KEY_LEFT:
			return "Left";
		case KEY_UP:
			return "Up";
		case KEY_RIGHT:
			return "Right";
		case KEY_DOWN:
			return "Down";
		case KEY_SPACE:
			return "Space";
		default:
			break;
	}
	// Other codes above 32 and below 127 become the single character of that value, e.g. 65 gives
	// "A"; anything else unnamed reads "(Unset)".
	const auto code = static_cast<uint64_t>(p_key);
	if (code > 32 && code < 127) {
		return String::chr(static_cast<char32_t>(code));
	}
	return "(Unset)";
}

} // namespace

String InputEventKey::as_text() const {
	// keycode wins over physical_keycode, which wins over key_label; modifiers are then listed
	// Ctrl, Alt, Shift, Meta, so Escape held with Ctrl and Shift reads "Ctrl+Shift+Escape".
	const Key shown = keycode != KEY_NONE ? keycode : (physical_keycode != KEY_NONE ? physical_keycode : key_label);
	String text;
	if (is_ctrl_pressed()) {
		text += "Ctrl+";
	}
	if (is_alt_pressed()) {
		text += "Alt+";
	}
	if (is_shift_pressed()) {
		text += "Shift+";
	}
	if (is_meta_pressed()) {
		text += "Meta+";
	}
	return text + key_name(shown);
}

bool InputEventKey::action_match(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed,
		float *r_strength, float *r_raw_strength) const {
	(void)p_deadzone;
	const Ref<InputEventKey> key = p_event;
	if (key.is_null()) {
		return false;
	}
	bool match = false;
	// The binding decides which code is compared: key_label only when it is the sole code set,
	// otherwise keycode, otherwise physical_keycode; a binding with none of them set leaves match
	// false.
	if (keycode == KEY_NONE && physical_keycode == KEY_NONE && key_label != KEY_NONE) {
		match = key_label == key->key_label;
	} else if (keycode != KEY_NONE) {
		match = keycode == key->keycode;
	} else if (physical_keycode != KEY_NONE) {
		match = physical_keycode == key->physical_keycode;
	}
	const uint64_t action_mask = get_modifiers_mask();
	const uint64_t event_mask = key->get_modifiers_mask();
	// A press must hold at least the action's modifiers; a release matches whatever is held.
	if (key->is_pressed()) {
		// Example: a Ctrl+S binding has mask CTRL; pressing S with Ctrl and Shift gives
		// CTRL|SHIFT, and CTRL & (CTRL|SHIFT) equals CTRL, so it still matches.
		match = match && (action_mask & event_mask) == action_mask;
	}
	if (p_exact_match) {
		// Exact matching demands equal masks for presses and releases alike, so the Ctrl+Shift
		// press above fails here.
		match = match && action_mask == event_mask;
	}
	if (match) {
		const bool key_pressed = key->is_pressed();
		if (r_pressed != nullptr) {
			*r_pressed = key_pressed;
		}
		// Keys are digital: strength and raw strength are 1 when pressed and 0 otherwise, and
		// p_deadzone has no effect.
		const float strength = key_pressed ? 1.0f : 0.0f;
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
	}
	return match;
}

void InputEventKey::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventKey::set_pressed);
	// The key code properties are bound to the *_value accessors under the shorter script names.
	ClassDB::bind_method(D_METHOD("set_keycode", "keycode"), &InputEventKey::set_keycode_value);
	ClassDB::bind_method(D_METHOD("get_keycode"), &InputEventKey::get_keycode_value);
	ClassDB::bind_method(D_METHOD("set_physical_keycode", "physical_keycode"), &InputEventKey::set_physical_keycode_value);
	ClassDB::bind_method(D_METHOD("get_physical_keycode"), &InputEventKey::get_physical_keycode_value);
	ClassDB::bind_method(D_METHOD("set_key_label", "key_label"), &InputEventKey::set_key_label_value);
	ClassDB::bind_method(D_METHOD("get_key_label"), &InputEventKey::get_key_label_value);
	ClassDB::bind_method(D_METHOD("set_unicode", "unicode"), &InputEventKey::set_unicode_value);
	ClassDB::bind_method(D_METHOD("get_unicode"), &InputEventKey::get_unicode_value);
	ClassDB::bind_method(D_METHOD("set_echo", "echo"), &InputEventKey::set_echo);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "keycode"), "set_keycode", "get_keycode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "physical_keycode"), "set_physical_keycode", "get_physical_keycode");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "key_label"), "set_key_label", "get_key_label");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "unicode"), "set_unicode", "get_unicode");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "echo"), "set_echo", "is_echo");
}

} // namespace godot
