#pragma once

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace godot {
class Label;
}

// The floating damage number over a hit enemy: coloured by the damage, it drifts away from where
// it was set at a fixed speed and hides its label after 100 pixels.
class DamageIndicator : public godot::Control {
    GDCLASS(DamageIndicator, godot::Control)

public:
    static constexpr const char *SCENE_PATH = "res://nodes/damage_indicator/damage_indicator.tscn";
    static constexpr const char *DAMAGE_LABEL_NAME = "DamageLabel";

    void _ready() override;
    void _process(double delta) override;

    // Call once the indicator has been placed: its position is where the drift starts.
    void set_damage(std::int32_t damage);
    void set_travel_angle(float radians);

protected:
    static void _bind_methods() {}

private:
    godot::Label *damage_label = nullptr;
    godot::Vector2 start_position;
    float travel_angle = 0.0F;
};
