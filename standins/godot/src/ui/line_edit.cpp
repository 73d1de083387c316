/*
 * A single-line text field holding text and a caret column. Insertion honours max_length and
 * reports the cut-off part through text_change_rejected. An editing flag, switched by focus,
 * edit(), Enter and Escape, gates key input. Typed characters report text_changed at most once per
 * frame through a deferred call, while clear and delete_char emit it at once. Clicks and key
 * presses arrive through _standin_gui_input, and focus changes arrive through
 * _standin_notification.
 */
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/classes/line_edit.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin/deferred_calls.hpp>

#include <algorithm>
#include <initializer_list>

namespace godot {

namespace {

// The project's action when it defines it, else the engine's default keys for it.
bool is_text_action(const InputEventKey &p_key, const char *p_action, std::initializer_list<Key> p_default_keys) {
	// A defined action is matched exactly, modifiers included. Without one, only the keycode is
	// compared. Example: with no ui_text_submit action, KEY_ENTER matches whatever modifiers are
	// held.
	if (InputMap::get_singleton()->has_action(p_action)) {
		return p_key.is_action(p_action, true);
	}
	const Key keycode = p_key.get_keycode();
	return std::find(p_default_keys.begin(), p_default_keys.end(), keycode) != p_default_keys.end();
}

} // namespace

LineEdit::LineEdit() {
	focus_mode = FOCUS_ALL;
}

void LineEdit::set_text(const String &p_text) {
	// set_max_length passes text itself, and the copy stops the clear below from emptying it.
	const String given = p_text; // may be this field's own text
	text = String();
	caret_column = 0;
	// Going through insertion applies max_length, so set_text can emit text_change_rejected but
	// never text_changed.
	insert_text_at_caret(given);
	caret_column = 0;
}

void LineEdit::clear() {
	const bool was_empty = text.is_empty();
	text = String();
	caret_column = 0;
	if (!was_empty) {
		emit_signal("text_changed", text);
	}
}

void LineEdit::insert_text_at_caret(const String &p_text) {
	String inserted = p_text;
	if (max_length > 0) {
		// Example: with max_length 5 and text "abc", inserting "defg" gives available 2, rejects
		// "fg" and inserts "de". A max_length of 0 means no limit.
		const int64_t available = std::max<int64_t>(0, max_length - text.length());
		if (inserted.length() > available) {
			emit_signal("text_change_rejected", inserted.substr(available));
			inserted = inserted.substr(0, available);
		}
	}
	// The caret must lie in [0, length] for left and substr to split correctly.
	text = text.left(caret_column) + inserted + text.substr(caret_column);
	caret_column += static_cast<int32_t>(inserted.length());
}

void LineEdit::delete_char() {
	// Removes the character before the caret.
	if (text.is_empty() || caret_column == 0) {
		return;
	}
	text = text.left(caret_column - 1) + text.substr(caret_column);
	--caret_column;
	emit_signal("text_changed", text);
}

void LineEdit::set_caret_column(int32_t p_column) {
	caret_column = std::clamp(p_column, 0, static_cast<int32_t>(text.length()));
}

void LineEdit::set_editable(bool p_editable) {
	if (editable == p_editable) {
		return;
	}
	editable = p_editable;
	// Losing editability ends any editing, with editing_toggled(false).
	if (!editable) {
		stop_editing();
	}
}

void LineEdit::set_max_length(int32_t p_max_length) {
	max_length = std::max(p_max_length, 0);
	// Re-setting the text truncates it to the new limit. Example: "hello" with max 3 becomes "hel"
	// and rejects "lo".
	set_text(text);
}

void LineEdit::edit() {
	if (!is_inside_tree()) {
		return;
	}
	if (!has_focus()) {
		// The focus-enter notification then starts editing.
		grab_focus(); // the focus starts the editing
		return;
	}
	start_editing();
}

void LineEdit::unedit() {
	// Unlike stop_editing, this emits no editing_toggled.
	editing = false;
}

void LineEdit::start_editing() {
	if (!editable || editing) {
		return;
	}
	editing = true;
	emit_signal("editing_toggled", true);
}

void LineEdit::stop_editing() {
	if (!editing) {
		return;
	}
	editing = false;
	emit_signal("editing_toggled", false);
}

// Typing reports once per frame, after the frame's input, as the engine's.
void LineEdit::text_changed_later() {
	// One deferred report per frame covers any number of keystrokes. Nothing is posted outside the
	// tree.
	if (text_changed_pending || !is_inside_tree()) {
		return;
	}
	text_changed_pending = true;
	standin::DeferredCalls::post_callable(standin::make_function_callable([this](const Variant **, int) {
		text_changed_pending = false;
		emit_signal("text_changed", text);
		return Variant();
	},
												  this),
			{});
}

void LineEdit::_standin_gui_input(const Ref<InputEvent> &p_event) {
	if (const auto *button = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		// Other buttons and releases are not accepted, so the routing walk continues to the
		// parents.
		if (button->get_button_index() != MOUSE_BUTTON_LEFT || !button->is_pressed()) {
			return;
		}
		accept_event();
		// The caret always goes to the end, wherever the click lands.
		caret_column = static_cast<int32_t>(text.length());
		if (editable && !editing) {
			edit();
		}
		return;
	}
	if (const auto *key = Object::cast_to<InputEventKey>(p_event.ptr())) {
		key_input(*key);
	}
}

void LineEdit::key_input(const InputEventKey &p_key) {
	if (!p_key.is_pressed()) {
		return;
	}
	const bool submit = is_text_action(p_key, "ui_text_submit", { KEY_ENTER, KEY_KP_ENTER });
	// On a focused field that is not editing, Enter starts editing instead of submitting.
	if (editable && !editing && submit && !p_key.is_echo()) {
		start_editing();
		accept_event();
		return;
	}
	if (!editing) {
		return;
	}
	// text_submitted handlers may free the field, so its id is checked before stop_editing.
	const ObjectID self(get_instance_id());
	if (submit && !p_key.is_echo()) {
		emit_signal("text_submitted", text);
		if (ObjectDB::get_instance(self) == this && !keep_editing_on_text_submit) {
			stop_editing();
		}
		accept_event();
		return;
	}
	if (is_text_action(p_key, "ui_cancel", { KEY_ESCAPE })) {
		stop_editing();
		accept_event();
		return;
	}
	if (is_text_action(p_key, "ui_text_backspace", { KEY_BACKSPACE })) {
		if (editable) {
			delete_char();
		}
	} else if (is_text_action(p_key, "ui_text_delete", { KEY_DELETE })) {
		// Forward delete moves the caret right and deletes backward. Example: "abc" with caret 1
		// moves to 2, removes "b", and leaves "ac" with caret 1.
		if (editable && caret_column < text.length()) {
			++caret_column;
			delete_char();
		}
	} else if (is_text_action(p_key, "ui_text_caret_left", { KEY_LEFT })) {
		set_caret_column(caret_column - 1);
	} else if (is_text_action(p_key, "ui_text_caret_right", { KEY_RIGHT })) {
		set_caret_column(caret_column + 1);
	} else if (is_text_action(p_key, "ui_text_caret_line_start", { KEY_HOME })) {
		set_caret_column(0);
	} else if (is_text_action(p_key, "ui_text_caret_line_end", { KEY_END })) {
		set_caret_column(static_cast<int32_t>(text.length()));
	} else {
		const bool plain = !p_key.is_ctrl_pressed() && !p_key.is_alt_pressed() && !p_key.is_meta_pressed();
		// Control characters and shortcuts with modifiers are not accepted, so they reach the
		// parent controls.
		if (!plain || !editable || p_key.get_unicode() < 32) {
			return;
		}
		const int64_t length_before = text.length();
		insert_text_at_caret(String::chr(p_key.get_unicode()));
		// An unchanged length means max_length refused the character, so nothing is reported.
		if (text.length() != length_before) {
			text_changed_later();
		}
	}
	// Every handled branch accepts, including caret moves and a backspace on a field that is not
	// editable.
	accept_event();
}

// The focus loss comes in reverse order (this class before "focus_exited"), as the engine's.
void LineEdit::_standin_notification(int p_what) {
	if (p_what == NOTIFICATION_FOCUS_EXIT) {
		stop_editing();
	}
	Control::_standin_notification(p_what);
	// Editing starts only after the base class has processed the focus gain.
	if (p_what == NOTIFICATION_FOCUS_ENTER) {
		start_editing();
	}
}

void LineEdit::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_text", "text"), &LineEdit::set_text);
	ClassDB::bind_method(D_METHOD("get_text"), &LineEdit::get_text);
	ClassDB::bind_method(D_METHOD("clear"), &LineEdit::clear);
	ClassDB::bind_method(D_METHOD("insert_text_at_caret", "text"), &LineEdit::insert_text_at_caret);
	ClassDB::bind_method(D_METHOD("delete_char"), &LineEdit::delete_char);
	ClassDB::bind_method(D_METHOD("set_caret_column", "position"), &LineEdit::set_caret_column);
	ClassDB::bind_method(D_METHOD("get_caret_column"), &LineEdit::get_caret_column);
	ClassDB::bind_method(D_METHOD("set_placeholder", "text"), &LineEdit::set_placeholder);
	ClassDB::bind_method(D_METHOD("get_placeholder"), &LineEdit::get_placeholder);
	ClassDB::bind_method(D_METHOD("set_editable", "enabled"), &LineEdit::set_editable);
	ClassDB::bind_method(D_METHOD("is_editable"), &LineEdit::is_editable);
	ClassDB::bind_method(D_METHOD("set_max_length", "chars"), &LineEdit::set_max_length);
	ClassDB::bind_method(D_METHOD("get_max_length"), &LineEdit::get_max_length);
	ClassDB::bind_method(D_METHOD("set_keep_editing_on_text_submit", "enable"), &LineEdit::set_keep_editing_on_text_submit);
	ClassDB::bind_method(D_METHOD("is_editing_kept_on_text_submit"), &LineEdit::is_editing_kept_on_text_submit);
	ClassDB::bind_method(D_METHOD("edit"), &LineEdit::edit);
	ClassDB::bind_method(D_METHOD("unedit"), &LineEdit::unedit);
	ClassDB::bind_method(D_METHOD("is_editing"), &LineEdit::is_editing);
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "text"), "set_text", "get_text");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "placeholder_text"), "set_placeholder", "get_placeholder");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_length"), "set_max_length", "get_max_length");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "editable"), "set_editable", "is_editable");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "keep_editing_on_text_submit"), "set_keep_editing_on_text_submit",
			"is_editing_kept_on_text_submit");
	ADD_SIGNAL(MethodInfo("text_changed", PropertyInfo(Variant::STRING, "new_text")));
	ADD_SIGNAL(MethodInfo("text_change_rejected", PropertyInfo(Variant::STRING, "rejected_substring")));
	ADD_SIGNAL(MethodInfo("text_submitted", PropertyInfo(Variant::STRING, "new_text")));
	ADD_SIGNAL(MethodInfo("editing_toggled", PropertyInfo(Variant::BOOL, "toggled_on")));
}

} // namespace godot
