#pragma once

#include "multiplayer/events/game_event.h"
#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/network_message_observer.h"
#include "multiplayer/events/network_receivable_node.h"
#include "multiplayer/events/network_syncable_node.h"
#include "util/token_bucket.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <schemas/game_message_generated.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>

namespace godot {
class Timer;
} // namespace godot

class Enemy;
class GameMessageBus;
class GlobalSignalCarrier;

// Owns every enemy of a game ("EnemyManager" of the game screen). The lobby owner spawns enemies
// on "EnemySpawnTimer" and sends a snapshot of all of them every sync tick; the other peers apply
// the owner's snapshots; every peer applies received deaths and takes an enemy out of
// "EnemyContainer" when its death has run.
//
// What a peer's messages can do here is bounded: a snapshot is applied only on a peer that does
// not own the lobby and only when the lobby owner sent it; a record whose position is not finite
// or out of bounds changes nothing; an enemy whose death this peer saw is never made again by a
// later snapshot; and the caps below bound how many enemies snapshots can create, and how fast.
//
// unsafe_process_network_event runs on the coordinator's incoming thread and only queues into
// the inbox; everything else runs on the main thread.
class EnemyManager : public godot::Node3D,
                     public NetworkMessageObserver,
                     public NetworkReceivableNode,
                     public NetworkSyncableNode {
    GDCLASS(EnemyManager, godot::Node3D)

public:
    static constexpr const char *ENEMY_SPAWN_TIMER_NAME = "EnemySpawnTimer";
    static constexpr const char *ENEMY_CONTAINER_NAME = "EnemyContainer";
    static constexpr const char *BALLOCTOPUS_SCENE_PATH = "res://assets/enemies/balloctopus/balloctopus.tscn";
    static constexpr const char *SHADOWBAT_SCENE_PATH = "res://assets/enemies/shadowbat/shadowbat.tscn";
    static constexpr const char *TROLL_SCENE_PATH = "res://assets/enemies/troll/troll.tscn";
    // Spawns stand this far from their player, on the horizontal plane.
    static constexpr float SPAWN_DISTANCE = 12.0F;
    // Cap: a snapshot with more records than this is dropped whole (the owner's list is far
    // shorter in any real game; a datagram holds at most about 1,600 records).
    static constexpr std::size_t MAX_SNAPSHOT_RECORDS = 1024;
    // Cap: snapshots create no enemy while "EnemyContainer" holds this many children; their
    // records for enemies already here still apply.
    static constexpr std::size_t MAX_ENEMIES_FROM_SNAPSHOTS = 512;
    // Rate: snapshots create at most this many new enemies per second of game time on average,
    // and this many at once. The owner's timer spawns one enemy every two seconds (the tests'
    // fastest, two per second), so honest snapshots stay far below it, while an owner that keeps
    // sending new ids cannot make a peer create (and drop jewels for) hundreds a second.
    static constexpr double SNAPSHOT_ENEMIES_PER_SECOND = 8.0;
    static constexpr double SNAPSHOT_ENEMY_BURST = 64.0;

    EnemyManager();
    ~EnemyManager() override;

    EnemyManager(const EnemyManager &) = delete;
    EnemyManager &operator=(const EnemyManager &) = delete;

    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;
    void _exit_tree() override;

    // Not owned; set before the ready step.
    EnemyManager *set_game_message_bus(GameMessageBus *bus);
    [[nodiscard]] bool is_lobby_owner() const;

    // The enemy of "EnemyContainer" named after the id.
    [[nodiscard]] std::optional<Enemy *> find_enemy(std::int64_t id) const;
    // The nearest live enemy; of equally near ones, the earlier child.
    [[nodiscard]] std::optional<Enemy *> get_enemy_closest_to_point(const godot::Vector3 &point) const;
    // The scene of the type (anything above 2 makes a troll), with that type set; not in the tree.
    Enemy *create_enemy(std::uint32_t type);
    // Called after the player's soldier left: its chasers take the soldier nearest to them.
    void player_disconnected(std::int64_t player_id);

    // "timeout" slot of "EnemySpawnTimer", on the lobby owner only.
    void on_enemy_spawn_timer_tick();
    // Slot of "signal_enemy_died" (the death position is dropped by the connection).
    void on_enemy_died(std::int64_t enemy_id);

    [[nodiscard]] std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const override;
    void unsafe_process_network_event(IncomingMessage &&message) override;
    void process_network_events(double delta) override;

    // The lobby owner's snapshot; the inbox has already checked who sent it.
    void process_enemy_locations_event(const flatice::EnemyLocations *snapshot);
    void process_enemy_died_event(const flatice::EnemyDied *death);

    [[nodiscard]] std::unique_ptr<game_events::GameEvent> serialise_state() const override;
    [[nodiscard]] bool is_serialisation_enabled_for_this_instance() const override;

protected:
    static void _bind_methods();

private:
    // Applies one record, unless it is to be ignored; true when its enemy is now present here.
    bool apply_snapshot_record(const flatice::EnemyLocation &record);
    // Only the lobby owner's snapshots, and only on a peer that does not own the lobby.
    [[nodiscard]] bool accepts_snapshot_from(std::int64_t sender_player_id) const;
    [[nodiscard]] Enemy *enemy_at(std::int32_t child_index) const;
    [[nodiscard]] godot::Ref<godot::PackedScene> scene_of(std::uint32_t type) const;
    [[nodiscard]] godot::Vector3 spawn_position(float angle, const godot::Node3D *player) const;

    godot::Timer *enemy_spawn_timer = nullptr;
    godot::Node *enemy_container = nullptr;
    godot::Ref<godot::PackedScene> balloctopus_scene;
    godot::Ref<godot::PackedScene> shadowbat_scene;
    godot::Ref<godot::PackedScene> troll_scene;
    GameMessageBus *game_message_bus = nullptr;
    GlobalSignalCarrier *signal_carrier = nullptr;
    // The ids of this game's enemies whose death this peer saw (a kill here or a peer's death
    // message): a snapshot still listing one (the owner keeps a dying enemy until its death
    // animation ends) does not bring it back.
    std::unordered_set<std::int64_t> died_here;
    // Enemies killed only because a snapshot left them out. Datagrams may come out of order, so
    // such an id comes back when a later snapshot lists it alive, unless its death is confirmed.
    std::unordered_set<std::int64_t> left_out_of_snapshot;
    // Main thread: bounds how fast snapshots create enemies.
    TokenBucket snapshot_spawns{SNAPSHOT_ENEMIES_PER_SECOND, SNAPSHOT_ENEMY_BURST};
};
