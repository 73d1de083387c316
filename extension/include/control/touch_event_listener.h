#pragma once

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/variant/callable.hpp>

// The surface that receives the fingers of the touch controls and hands them to one handler.
class TouchEventListener : public godot::Control {
    GDCLASS(TouchEventListener, godot::Control)

public:
    static constexpr const char *SIGNAL_GUI_INPUT = "gui_input";

    void _ready() override;
    // Connects this control's "gui_input" to the handler.
    void bind_input_event_handler(const godot::Callable &handler);

protected:
    static void _bind_methods() {}
};
