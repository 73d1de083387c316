#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

class InputEventKey;

// One line of text the user types into. Focus starts the editing (if editable) and its loss ends
// it; a left click inside takes the focus. While editing, typed characters (key events carrying
// unicode, no Ctrl, Alt or Meta) go in at the caret and raise "text_changed" once per frame
// (deferred); Enter raises "text_submitted" and ends the editing; Escape ends it; Backspace,
// Delete, Left, Right, Home and End edit and move the caret. The engine's ui_text_* actions are
// used when the project defines them, else their default keys. Text is not measured: a click
// puts the caret at the end; no selection, undo, clipboard or context menu.
class LineEdit : public Control {
	GDSTANDIN_ENGINE_CLASS(LineEdit, Control)

public:
	LineEdit();

	// Raises no signal; the caret goes to the start, as the engine's.
	void set_text(const String &p_text);
	String get_text() const { return text; }
	// Empties the text; "text_changed" when it held some.
	void clear();
	void insert_text_at_caret(const String &p_text);
	void delete_char();
	void set_caret_column(int32_t p_column);
	int32_t get_caret_column() const { return caret_column; }
	void set_placeholder(const String &p_text) { placeholder = p_text; }
	String get_placeholder() const { return placeholder; }
	// Not editable: the text stays as it is and the editing ends.
	void set_editable(bool p_editable);
	bool is_editable() const { return editable; }
	// 0: no limit. Longer text is cut; the cut part goes out with "text_change_rejected".
	void set_max_length(int32_t p_max_length);
	int32_t get_max_length() const { return max_length; }
	void set_keep_editing_on_text_submit(bool p_keep) { keep_editing_on_text_submit = p_keep; }
	bool is_editing_kept_on_text_submit() const { return keep_editing_on_text_submit; }
	// Takes the focus first when it does not have it.
	void edit();
	void unedit();
	bool is_editing() const { return editing; }

protected:
	static void _bind_methods();
	void _standin_gui_input(const Ref<InputEvent> &p_event) override;
	void _standin_notification(int p_what) override;

private:
	void key_input(const InputEventKey &p_key);
	void start_editing();
	void stop_editing();
	void text_changed_later();

	String text;
	String placeholder;
	int32_t caret_column = 0;
	int32_t max_length = 0;
	bool editable = true;
	bool editing = false;
	bool keep_editing_on_text_submit = false;
	bool text_changed_pending = false;
};

} // namespace godot
