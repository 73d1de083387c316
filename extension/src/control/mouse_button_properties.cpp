/*
 * Holds one finger's touch state: whether it is held, where it was pressed, and which half of the
 * screen it belongs to. Each setter returns the object so calls can be chained.
 */
#include "control/mouse_button_properties.h"

#include <godot_cpp/classes/input_event_screen_touch.hpp>

using namespace godot;

MouseButtonProperties &MouseButtonProperties::set_is_holding_button(bool holding) {
    holding_button = holding;
    return *this;
}

MouseButtonProperties &MouseButtonProperties::set_original_click_position(const Vector2 &position) {
    original_click_position = position;
    return *this;
}

MouseButtonProperties &MouseButtonProperties::set_left_side(bool left) {
    left_side = left;
    return *this;
}

// Presses and releases both overwrite the held flag and the position. The touch must not be null.
MouseButtonProperties &MouseButtonProperties::update_from(const InputEventScreenTouch *touch) {
    holding_button = touch->is_pressed();
    original_click_position = touch->get_position();
    return *this;
}
