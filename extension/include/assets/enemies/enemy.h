#pragma once

#include "multiplayer/events/game_event.h"
#include "multiplayer/events/network_syncable_node.h"

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <memory>

namespace godot {
class AnimationPlayer;
class Timer;
} // namespace godot

class GameSessionData;
class GameSyncCoordinator;
class GlobalSignalCarrier;

// One enemy of a game: chases its target soldier, attacks it on contact, dies once (announcing a
// death seen here to the peers), and when its death animation has run raises "signal_enemy_died"
// and frees itself. On peers that do not own the lobby it is steered toward the owner's reported
// position. Main thread only.
class Enemy : public godot::CharacterBody3D, public NetworkSyncableNode {
    GDCLASS(Enemy, godot::CharacterBody3D)

public:
    enum Type : std::uint32_t { BALLOCTOPUS = 0, SHADOW_BAT = 1, TROLL = 2 };

    static constexpr const char *DEATH_TIMER_NAME = "DeathTimer";
    static constexpr const char *CRITICAL_HIT_AREA_NAME = "CriticalHitArea";
    static constexpr const char *DEFAULT_ANIMATION_PLAYER_NAME = "AnimationPlayer";
    static constexpr const char *MOVE_ANIMATION = "Move";
    static constexpr const char *ATTACK_ANIMATION = "Attack";
    static constexpr const char *DEATH_ANIMATION = "Death";
    // Layer 6 only, mask layer 1 only: a dead enemy touches nothing but the ground.
    static constexpr std::uint32_t DEAD_COLLISION_LAYER = 32;
    static constexpr std::uint32_t DEAD_COLLISION_MASK = 1;
    // The wait of "DeathTimer" when the animation player has no "Death" animation of a positive
    // length (or there is no animation player): a dying enemy always finishes dying.
    static constexpr double FALLBACK_DEATH_WAIT_SECONDS = 0.5;
    // A non-owner enemy farther than this from its reported position is placed there at once.
    static constexpr float REMOTE_PLACEMENT_DISTANCE = 30.0F;
    // Speed added per unit of distance to the reported position: 2.0 at 30 units.
    static constexpr float REMOTE_SPEED_PER_UNIT = 0.033333335F;

    Enemy();
    explicit Enemy(std::uint32_t type);
    ~Enemy() override;

    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;
    void _exit_tree() override;

    Enemy *set_enemy_type(std::uint32_t type);
    [[nodiscard]] std::uint32_t get_enemy_type() const;
    Enemy *set_death_velocity(const godot::Vector3 &velocity);
    [[nodiscard]] const godot::Vector3 &get_death_velocity() const;
    // Takes effect at the next ready step.
    Enemy *set_animation_player_path(const godot::NodePath &path);
    [[nodiscard]] const godot::NodePath &get_animation_player_path() const;

    // The next id of this process (from 1, never reset); the node is named after it.
    Enemy *assign_random_name();
    // The node is named after the id.
    Enemy *set_enemy_id(std::int64_t enemy_id);
    [[nodiscard]] std::int64_t get_id() const;

    // Not owned.
    Enemy *set_target_player(const godot::Node3D *target);
    Enemy *reset_target_player();
    // The target's "player_id" metadata; 0 without a target or without that metadata.
    [[nodiscard]] std::int64_t get_target_player_id() const;
    [[nodiscard]] bool is_targeting_player(std::int64_t player_id) const;

    // The lobby owner's last reported position for this enemy.
    Enemy *set_remote_position(const godot::Vector3 &position);

    [[nodiscard]] bool is_alive() const;
    [[nodiscard]] bool is_dead() const;
    // Not steered by the lobby owner's snapshots.
    [[nodiscard]] bool is_local_authority() const;

    // Where spears aim: "CriticalHitArea", or the enemy itself without it.
    [[nodiscard]] godot::Vector3 get_critical_hit_area() const;

    // Turns toward the target; the unit vector to it, zero when they coincide or the target is not
    // at a finite position.
    godot::Vector3 look_at_target_player();
    // Faces the soldier and plays the attack.
    Enemy *attack_target(const godot::Node3D *soldier);
    // True when this call killed the enemy. With `broadcast` the death is announced to the peers
    // and a damage number shown: a kill seen on this peer.
    bool die(bool broadcast);
    void disable_collisions();
    // Only when the animation player has that animation.
    Enemy *play_animation(const char *name);
    Enemy *display_damage_indicators();

    [[nodiscard]] std::unique_ptr<game_events::GameEvent> create_enemy_died_event() const;

    // The "timeout" slot of "DeathTimer".
    void on_death_timer_tick();

    // The enemy monitor sends every enemy in one snapshot.
    [[nodiscard]] bool is_serialisation_enabled_for_this_instance() const override;

protected:
    static void _bind_methods();

private:
    void find_children();
    // Connects the death timer and gives it the death's wait; without a "DeathTimer" in the
    // scene it makes one.
    void configure_death_timer();
    [[nodiscard]] double death_wait_seconds() const;
    // Turns about the vertical so that +Z points at the target; skipped when the target stands
    // at the enemy's own x and z.
    void face_target(const godot::Vector3 &target_position);
    void register_with_coordinator();

    std::int64_t id = 0;
    std::uint32_t enemy_type = 0;
    godot::Vector3 death_velocity;
    godot::Vector3 death_position;
    godot::NodePath animation_player_path;
    godot::AnimationPlayer *animation_player = nullptr;
    godot::Node3D *critical_hit_area = nullptr;
    godot::Timer *death_timer = nullptr;
    godot::Ref<godot::PackedScene> damage_indicator_scene;
    bool alive = true;
    const godot::Node3D *target_player = nullptr;
    bool follows_remote_state = false;
    godot::Vector3 remote_position;
    GameSessionData *game_session_data = nullptr;
    GameSyncCoordinator *game_sync_coordinator = nullptr;
    GlobalSignalCarrier *signal_carrier = nullptr;
};
