/*
 * A control that does no processing of its own and passes its GUI input signal to whichever
 * handler another node connects with bind_input_event_handler.
 */
#include "control/touch_event_listener.h"

#include "util/gd_util.h"

using namespace godot;

void TouchEventListener::_ready() {
    set_process(false);
    set_physics_process(false);
    set_process_input(false);
}

void TouchEventListener::bind_input_event_handler(const Callable &handler) {
    GDUtil::connect(this, SIGNAL_GUI_INPUT, handler, 0);
}
