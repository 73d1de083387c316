#pragma once

// The GUI's part of a viewport's input delivery.

#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {
class Control;
class Viewport;
} // namespace godot

namespace godot::standin {

// Pointer events go to the control under the point (a finger's release and drags to the control
// its press went to; the mouse to the control its first held button went to), key events to the
// focus owner. Installed as the viewport's GUI route.
void route_gui_input(Viewport *p_viewport, const Ref<InputEvent> &p_event);

// The topmost visible control under a point of the viewport's canvas, skipping IGNORE controls.
Control *find_control_at(Viewport *p_viewport, const Vector2 &p_point);

} // namespace godot::standin
