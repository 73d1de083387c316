#pragma once

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {
class Sprite2D;
}

// The attack button: a tap sends a simple attack; holding it until the inner circle has grown to
// full size sends a spin attack, and the release that follows sends nothing.
class PrimaryCombatButton : public godot::Control {
    GDCLASS(PrimaryCombatButton, godot::Control)

public:
    static constexpr const char *SIGNAL_SIMPLE_ATTACK = "simple_attack";
    static constexpr const char *SIGNAL_SPIN_ATTACK = "spin_attack";
    static constexpr const char *OUTER_CIRCLE_NAME = "OuterCircle";
    static constexpr const char *INNER_CIRCLE_NAME = "InnerCircle";

    void _ready() override;
    void _process(double delta) override;

    void on_input_event(const godot::Ref<godot::InputEvent> &event);

protected:
    static void _bind_methods();

private:
    godot::Sprite2D *inner_circle = nullptr;
    godot::Sprite2D *outer_circle = nullptr;
    bool is_holding = false;
    bool spin_fired = false;
};
