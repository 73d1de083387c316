#pragma once

#include <godot_cpp/classes/rigid_body3d.hpp>

#include <cstdint>

namespace godot {
class AnimationPlayer;
class MeshInstance3D;
} // namespace godot

// A jewel dropped by a killed enemy: falls and turns about the vertical freely but never tips
// over. It carries the id of the enemy it dropped from. Main thread only.
class Gold : public godot::RigidBody3D {
    GDCLASS(Gold, godot::RigidBody3D)

public:
    static constexpr const char *SCENE_PATH = "res://assets/consumables/jewel/jewel.tscn";
    static constexpr const char *ANIMATION_PLAYER_NAME = "AnimationPlayer";
    static constexpr const char *MESH_INSTANCE_NAME = "MeshInstance3D";

    void _ready() override;
    void _physics_process(double delta) override;

    Gold *set_gold_value(std::int32_t value);
    [[nodiscard]] std::int32_t get_gold_value() const;
    Gold *set_id(std::int64_t gold_id);
    [[nodiscard]] std::int64_t get_id() const;

protected:
    static void _bind_methods();

private:
    // Keeps only the rotation about the vertical, and the node's own scale.
    static void ensure_is_upright(godot::Node3D *node);

    godot::AnimationPlayer *animation_player = nullptr;
    godot::MeshInstance3D *mesh_instance = nullptr;
    std::int64_t id = 0;
    std::int32_t gold_value = 0;
};
