#pragma once

#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/line_edit.hpp>
#include <godot_cpp/classes/ref.hpp>

// A line edit that tells whether the user is typing in it, so the lobby can ignore the
// push-to-talk key meanwhile. Focus changes report it, and so do touches: one inside reports
// typing; one outside, while the field holds the focus, reports the end of it and drops the
// focus. A field without the focus stays silent, so two fields never contradict each other
// whatever order the touch reaches them in.
class FocusLineEdit : public godot::LineEdit {
    GDCLASS(FocusLineEdit, godot::LineEdit)

public:
    // Emitted with (is_focused: bool).
    static constexpr const char *SIGNAL_IS_FOCUS_TYPING = "signal_is_focus_typing";

    void _ready() override;
    void _input(const godot::Ref<godot::InputEvent> &event) override;

    void on_focus_entered();
    void on_focus_exited();

protected:
    static void _bind_methods();
};
