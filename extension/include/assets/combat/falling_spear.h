#pragma once

#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/core/object_id.hpp>

#include <cstdint>

namespace godot {
class Timer;
} // namespace godot

class Enemy;

// A spear dropped from the sky onto one enemy: while it falls it follows that enemy's critical
// hit area sideways (gravity moves it down), it kills the first live enemy it touches and then
// passes through everything but the ground, and it frees itself a while after landing on
// "Island". A spear that never lands is freed once it falls below FLOOR_HEIGHT or has been
// falling for MAX_FALL_SECONDS. Main thread only.
class FallingSpear : public godot::RigidBody3D {
    GDCLASS(FallingSpear, godot::RigidBody3D)

public:
    static constexpr const char *SCENE_PATH = "res://assets/combat/falling_spear/falling_spear.tscn";
    static constexpr const char *DESTROY_TIMER_NAME = "DestroyTimer";
    static constexpr const char *GROUND_NAME = "Island";
    // Layer 6 only, mask layer 1 only: once it has killed, the spear touches nothing but the ground.
    static constexpr std::uint32_t SPENT_COLLISION_LAYER = 32;
    static constexpr std::uint32_t SPENT_COLLISION_MASK = 1;
    // Far below any level's ground: a spear down there missed it.
    static constexpr float FLOOR_HEIGHT = -50.0F;
    // A spear dropped from height 20 lands within a few seconds; one still falling after this
    // long is stuck somewhere off the ground.
    static constexpr double MAX_FALL_SECONDS = 30.0;

    void _enter_tree() override;
    void _ready() override;
    void _physics_process(double delta) override;
    void _process(double) override {}
    void _exit_tree() override {}

    // The next id of this process (from 1, never reset).
    FallingSpear *auto_assign_id();
    // The node is named after the id.
    FallingSpear *set_spear_id(std::int64_t id);
    [[nodiscard]] std::int64_t get_spear_id() const;

    // Kept by instance id: an enemy freed by any means is never read through it.
    FallingSpear *set_target_enemy(Enemy *enemy);
    // A target is set and still exists.
    [[nodiscard]] bool has_target_enemy() const;
    // The target's id; 0 without a target.
    [[nodiscard]] std::int64_t get_target_enemy_id() const;
    FallingSpear *reset_target_enemy();

    [[nodiscard]] bool is_falling() const;
    [[nodiscard]] bool is_hit_ground() const;
    [[nodiscard]] bool has_killed() const;

    // Slot of the spear's own "body_entered".
    void on_collision(godot::Node *body);
    // Slot of "DestroyTimer"'s "timeout".
    void destroy_timer_timeout();

protected:
    static void _bind_methods();

private:
    [[nodiscard]] Enemy *get_target_enemy() const;

    std::int64_t spear_id = 0;
    bool falling = true;
    bool has_hit_enemy = false;
    godot::Timer *destroy_timer = nullptr;
    godot::ObjectID target_enemy;
    double fall_seconds = 0.0;
};
