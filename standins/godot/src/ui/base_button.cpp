/*
 * Holds the press logic shared by buttons. _standin_gui_input turns left-mouse and ui_accept
 * events into on_action calls. on_action tracks whether a press began on the button and emits
 * button_down and button_up, and activate flips the toggle state and emits toggled and pressed.
 * pressing_inside is the state shared between the down and up halves, and disabling clears it.
 * After any signal or callback that is followed by more work, the saved instance ID is looked up
 * in ObjectDB, so a handler that frees the button ends the sequence.
 */
#include <godot_cpp/classes/base_button.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/core/object.hpp>

namespace godot {

BaseButton::BaseButton() {
	// Buttons start focusable; grab_focus only refuses controls left at FOCUS_NONE.
	focus_mode = FOCUS_ALL;
}

void BaseButton::set_disabled(bool p_disabled) {
	if (disabled == p_disabled) {
		return;
	}
	disabled = p_disabled;
	// Re-enabling does not restore pressing_inside, so a press cut short by disabling must begin
	// again before a release can activate.
	if (disabled) {
		pressing_inside = false;
	}
}

void BaseButton::set_pressed(bool p_pressed) {
	// Outside toggle mode button_pressed never changes here, and setting the current value emits
	// nothing, so toggled fires only on a real change.
	if (!toggle_mode || button_pressed == p_pressed) {
		return;
	}
	button_pressed = p_pressed;
	emit_signal("toggled", button_pressed);
}

void BaseButton::set_pressed_no_signal(bool p_pressed) {
	// Same toggle-mode rule as set_pressed, but toggled is not emitted.
	if (toggle_mode) {
		button_pressed = p_pressed;
	}
}

// The left mouse button, or "ui_accept" (without echoes) while focused, as the engine's buttons.
void BaseButton::_standin_gui_input(const Ref<InputEvent> &p_event) {
	// A disabled button ignores all input, so neither a down nor an up reaches on_action.
	if (disabled) {
		return;
	}
	// Any mouse button event returns after this branch, so other mouse buttons are dropped without
	// reaching the ui_accept check.
	if (const auto *button = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		if (button->get_button_index() == MOUSE_BUTTON_LEFT) {
			// has_point tests the event position against the local rect from the origin to
			// get_size, so releasing outside the button does not activate it.
			on_action(button->is_pressed(), has_point(button->get_position()));
		}
		return;
	}
	// has_action is checked first so is_action is only asked about an action that exists in the
	// input map; echoes from a held key are ignored.
	const bool accept = InputMap::get_singleton()->has_action("ui_accept") && p_event->is_action("ui_accept", true) &&
			!p_event->is_echo();
	if (accept) {
		// A key press cannot leave the button, so it always counts as over it.
		on_action(p_event->is_pressed(), true);
	}
}

void BaseButton::on_action(bool p_down, bool p_over) {
	// Saved before emitting because a button_down handler may free this button.
	const ObjectID self(get_instance_id());
	if (p_down) {
		pressing_inside = true;
		emit_signal("button_down");
		// In ACTION_MODE_BUTTON_PRESS the button activates on the way down; clearing
		// pressing_inside keeps the later release from activating it again.
		if (ObjectDB::get_instance(self) != this || action_mode != ACTION_MODE_BUTTON_PRESS) {
			return;
		}
		pressing_inside = false;
		activate();
		return;
	}
	// Otherwise only a release over the button after a press that began on it activates; pressing,
	// dragging off and releasing emits button_up only.
	if (pressing_inside && p_over) {
		activate();
		if (ObjectDB::get_instance(self) != this) {
			return;
		}
	}
	pressing_inside = false;
	emit_signal("button_up");
}

// A toggle reports its new state, then the press, as the engine's.
void BaseButton::activate() {
	const ObjectID self(get_instance_id());
	if (toggle_mode) {
		// The new state is stored before toggled is emitted, so handlers reading is_pressed see
		// it.
		button_pressed = !button_pressed;
		emit_signal("toggled", button_pressed);
		if (ObjectDB::get_instance(self) != this) {
			return;
		}
	}
	// _standin_pressed runs before the pressed signal, and both are skipped if a toggled handler
	// freed the button.
	_standin_pressed();
	if (ObjectDB::get_instance(self) != this) {
		return;
	}
	emit_signal("pressed");
}

// button_pressed is set through set_pressed, so setting it outside toggle mode is ignored;
// action_mode goes through the _value accessors as a plain int.
void BaseButton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_disabled", "disabled"), &BaseButton::set_disabled);
	ClassDB::bind_method(D_METHOD("is_disabled"), &BaseButton::is_disabled);
	ClassDB::bind_method(D_METHOD("set_toggle_mode", "enabled"), &BaseButton::set_toggle_mode);
	ClassDB::bind_method(D_METHOD("is_toggle_mode"), &BaseButton::is_toggle_mode);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &BaseButton::set_pressed);
	ClassDB::bind_method(D_METHOD("set_pressed_no_signal", "pressed"), &BaseButton::set_pressed_no_signal);
	ClassDB::bind_method(D_METHOD("is_pressed"), &BaseButton::is_pressed);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "disabled"), "set_disabled", "is_disabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "toggle_mode"), "set_toggle_mode", "is_toggle_mode");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "button_pressed"), "set_pressed", "is_pressed");
	ClassDB::bind_method(D_METHOD("set_action_mode", "mode"), &BaseButton::set_action_mode_value);
	ClassDB::bind_method(D_METHOD("get_action_mode"), &BaseButton::get_action_mode_value);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "action_mode"), "set_action_mode", "get_action_mode");
	ADD_SIGNAL(MethodInfo("pressed"));
	ADD_SIGNAL(MethodInfo("button_down"));
	ADD_SIGNAL(MethodInfo("button_up"));
	ADD_SIGNAL(MethodInfo("toggled", PropertyInfo(Variant::BOOL, "toggled_on")));
}

} // namespace godot
