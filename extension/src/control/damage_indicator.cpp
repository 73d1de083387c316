/*
 * Shows a damage number that floats away from where it was set and hides itself once it has moved
 * far enough. set_damage records the start position and styles the label with the number, a colour
 * band and a fixed font size. set_travel_angle chooses the direction. _process then moves the node
 * each frame while the label is visible, and compares against the recorded start.
 */
#include "control/damage_indicator.h"

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/variant/color.hpp>

#include <cmath>

#include "util/gd_util.h"

using namespace godot;

namespace {
constexpr float TRAVEL_SPEED = 100.0F; // pixels per second
constexpr float TRAVEL_DISTANCE = 100.0F;
constexpr std::int32_t FONT_SIZE = 80;

// Colour bands: up to 100 is white, 101 to 199 gets the second colour, and 201 or more gets the
// third; for example, 150 gets the second.
Color colour_of(std::int32_t damage) {
    // 200 exactly stays white, apart from both neighbouring bands.
    if (damage <= 100 || damage == 200) {
        return Color(1.0F, 1.0F, 1.0F, 1.0F);
    }
    if (damage < 200) {
        return Color(1.0F, 0.6745098F, 0.10980392F, 1.0F);
    }
    return Color(0.7490196F, 0.2509804F, 0.7490196F, 1.0F);
}
} // namespace

void DamageIndicator::_ready() {
    damage_label = GDUtil::find_node<Label>(this, DAMAGE_LABEL_NAME);
    set_physics_process(false);
    set_process_input(false);
    // Movement is switched off in the editor, so a placed indicator stays where it is.
    set_process(!GDUtil::is_editor_mode());
}

void DamageIndicator::set_damage(std::int32_t damage) {
    // The start point is recorded even when there is no label.
    start_position = get_global_position();
    if (damage_label == nullptr) {
        return;
    }
    damage_label->set_text(String::num_int64(damage));
    damage_label->add_theme_color_override("font_color", colour_of(damage));
    damage_label->add_theme_font_size_override("font_size", FONT_SIZE);
}

void DamageIndicator::set_travel_angle(float radians) {
    travel_angle = radians;
}

void DamageIndicator::_process(double delta) {
    if (damage_label == nullptr || !damage_label->is_visible()) {
        return;
    }
    const Vector2 position = get_global_position();
    const Vector2 direction(std::cos(travel_angle), std::sin(travel_angle));
    set_global_position(position + direction * TRAVEL_SPEED * static_cast<float>(delta));
    // The distance is measured before this frame's move. At 100 px/s and 100 px, the label hides
    // about one second after set_damage. Once it is hidden, _process returns early and the node
    // stops moving.
    if (position.distance_to(start_position) > TRAVEL_DISTANCE) {
        damage_label->set_visible(false);
    }
}
