#pragma once

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>
#include <unordered_map>

#include "control/mouse_button_properties.h"

class PrimaryCombatButton;
class TouchEventListener;

// The touch controls: a held finger on the left half steers, a dragging finger on the right half
// turns; the attack button's two signals are passed on. The soldier reads the queries every
// physics frame.
class TouchScreenInterface : public godot::Control {
    GDCLASS(TouchScreenInterface, godot::Control)

public:
    static constexpr const char *SCENE_PATH = "res://nodes/touch_screen_interface/touch_screen_interface.tscn";
    static constexpr const char *SIGNAL_SIMPLE_ATTACK = "simple_attack";
    static constexpr const char *SIGNAL_SPIN_ATTACK = "spin_attack";
    static constexpr const char *PRIMARY_COMBAT_BUTTON_NAME = "PrimaryCombatButton";
    static constexpr const char *TOUCH_EVENT_LISTENER_NAME = "TouchEventListener";

    void _enter_tree() override;
    void _ready() override;

    void emit_simple_attack();
    void emit_spin_attack();
    void on_screen_size_changed();
    void on_input_event(const godot::Ref<godot::InputEvent> &event);

    bool is_holding_from_window_left() const;
    bool is_holding_from_window_right() const;
    bool is_dragging_from_window_left() const;
    bool is_dragging_from_window_right() const;
    const godot::Vector2 &get_relative_left_direction() const { return relative_left_direction; }
    const godot::Vector2 &get_relative_right_direction() const { return relative_right_direction; }
    const godot::Vector2 &get_displacement_left_direction() const { return displacement_left_direction; }
    const godot::Vector2 &get_displacement_right_direction() const { return displacement_right_direction; }

protected:
    static void _bind_methods();

private:
    bool is_holding_on_side(bool left) const;

    PrimaryCombatButton *primary_combat_button = nullptr;
    godot::Vector2 screen_size;
    // One record per finger index ever seen; never erased.
    std::unordered_map<std::int32_t, MouseButtonProperties> touches;
    godot::Vector2 relative_left_direction;
    godot::Vector2 relative_right_direction;
    godot::Vector2 displacement_left_direction;
    godot::Vector2 displacement_right_direction;
    TouchEventListener *touch_event_listener = nullptr;
};
