#pragma once

#include "assets/characters/interpolatable.h"
#include "multiplayer/events/game_event.h"
#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/network_receivable_node.h"
#include "multiplayer/events/network_syncable_node.h"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/ref.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace godot {
class AnimationPlayer;
class Camera3D;
class Label3D;
class Node3D;
} // namespace godot

class GameSyncCoordinator;
class GlobalSignalCarrier;
class TouchScreenInterface;

// The player character. The local one is steered by keyboard or touch controls and offers its
// state on every sync tick; the others follow what their peers report. Every soldier plays its
// animations, lets touching enemies attack it, reports the jewels it touches and kills enemies
// leaving its attack areas. Main thread only, except unsafe_process_network_event.
class RomanSoldier : public godot::CharacterBody3D,
                     public NetworkSyncableNode,
                     NetworkReceivableNode,
                     public Interpolatable {
    GDCLASS(RomanSoldier, godot::CharacterBody3D)

public:
    static constexpr const char *SCENE_PATH = "res://assets/characters/roman/roman_soldier.tscn";
    // The node metadata that tells a soldier's player to enemies and the spear monitor.
    static constexpr const char *PLAYER_ID_META = "player_id";

    static constexpr const char *CAMERA_NAME = "Camera3D";
    static constexpr const char *SWING_AREA_NAME = "SwingArea3D";
    static constexpr const char *SWIRL_AREA_NAME = "SwirlArea3D";
    static constexpr const char *MODEL_NAME = "Model";
    static constexpr const char *ANIMATION_PLAYER_NAME = "AnimationPlayer";
    static constexpr const char *LIGHT_ANIMATION_PLAYER_NAME = "LightAnimationPlayer";
    static constexpr const char *NAME_LABEL_NAME = "NameLabel";

    static constexpr const char *IDLE_ANIMATION = "idle";
    static constexpr const char *RUN_ANIMATION = "run";
    static constexpr const char *SWING_ANIMATION = "swing";
    static constexpr const char *SPIN_ATTACK_ANIMATION = "spinattack";
    static constexpr const char *SWING_LIGHT_ANIMATION = "light";
    static constexpr const char *SPIN_LIGHT_ANIMATION = "light2";

    static constexpr float MOVEMENT_SPEED = 5.0F;       // units per second
    static constexpr float ROTATION_SPEED = 2.0F;       // degrees per physics frame, remote soldiers
    static constexpr float KEYBOARD_TURN = 0.03490659F; // radians per physics frame

    RomanSoldier();
    ~RomanSoldier() override;

    RomanSoldier(const RomanSoldier &) = delete;
    RomanSoldier &operator=(const RomanSoldier &) = delete;

    void _enter_tree() override;
    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

    // Also the node's "player_id" metadata, which enemies and spears read.
    RomanSoldier *set_player_id(std::int64_t id);
    [[nodiscard]] std::int64_t get_player_id() const;
    RomanSoldier *set_player_name(const std::string &new_name);
    [[nodiscard]] const std::string &get_player_name() const;
    RomanSoldier *set_camera_current(bool current);
    RomanSoldier *set_is_local_authority(bool authority);
    [[nodiscard]] bool is_local_authority() const;
    RomanSoldier *set_is_using_primary_skill(bool using_skill);
    [[nodiscard]] bool is_using_primary_skill() const;
    RomanSoldier *set_is_using_secondary_skill(bool using_skill);
    [[nodiscard]] bool is_using_secondary_skill() const;

    // Slots of the touch controls' attack signals.
    void touch_simple_attack();
    void touch_spin_attack();
    // Slots of the attack areas: an enemy entering shows damage numbers, one leaving dies.
    void enemy_enter_attack_range(godot::Node3D *entered);
    void enemy_exit_attack_range(godot::Node3D *exited);

    [[nodiscard]] float get_movement_speed() const override;
    [[nodiscard]] float get_rotation_speed() const override;

    // A PlayerActionedEvent with this soldier's state; clears nothing.
    [[nodiscard]] std::unique_ptr<game_events::GameEvent> serialise_state() const override;
    // Only the local soldier's state is sent.
    [[nodiscard]] bool is_serialisation_enabled_for_this_instance() const override;

    // Any thread: only queues the message for the next frame.
    void unsafe_process_network_event(IncomingMessage &&message);
    void process_network_events(double delta) override;
    // Any thread: what waits in the inbox.
    using NetworkReceivableNode::get_queued_bytes;
    using NetworkReceivableNode::get_queued_message_count;

    void process_animations();
    void check_collisions();
    void handle_local_movements();
    // False, doing nothing, without touch controls: the keyboard steers then.
    bool handle_local_touch_movements();
    void handle_local_keyboard_movements();
    void add_touch_screen_interface_if_required();

    // The touch controls, when shown.
    [[nodiscard]] std::optional<TouchScreenInterface *> get_touch_screen_interface() const;

protected:
    static void _bind_methods();

private:
    void steer_camera_by_touch();
    [[nodiscard]] godot::String current_body_animation() const;
    void connect_attack_area(const char *area_name);

    GameSyncCoordinator *game_sync_coordinator = nullptr;
    GlobalSignalCarrier *signal_carrier = nullptr;
    godot::AnimationPlayer *animation_player = nullptr;
    godot::AnimationPlayer *light_animation_player = nullptr;
    godot::Camera3D *camera = nullptr;
    godot::Label3D *name_label = nullptr;
    std::int64_t player_id = 0;
    std::string player_name;
    bool local_authority = true;
    bool using_primary_skill = false;
    bool using_secondary_skill = false;
    float camera_rest_pitch = 0.0F;
    godot::Ref<godot::PackedScene> touch_screen_interface_scene;
    std::optional<TouchScreenInterface *> touch_screen_interface;
};
