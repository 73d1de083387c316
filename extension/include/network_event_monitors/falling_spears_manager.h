#pragma once

#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/network_message_observer.h"
#include "multiplayer/events/network_receivable_node.h"
#include "multiplayer/events/network_syncable_node.h"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <schemas/game_message_generated.h>

#include <cstddef>
#include <cstdint>
#include <unordered_set>

namespace godot {
class Timer;
} // namespace godot

class Enemy;
class FallingSpear;
class GameMessageBus;
class GlobalSignalCarrier;

// Launches this peer's spears onto the enemy nearest to its own soldier on every
// "SpearSpawnTimer" tick and announces them; creates the spears the peers announce over this
// peer's copy of their enemy; and stops spears from following an enemy whose death has run.
// Child "FallingSpearsManager" of the game screen.
//
// Threads: unsafe_process_network_event runs on the coordinator's incoming thread and only fills
// the inbox; everything else is main-thread only.
class FallingSpearsManager : public godot::Node,
                             public NetworkMessageObserver,
                             public NetworkReceivableNode,
                             public NetworkSyncableNode {
    GDCLASS(FallingSpearsManager, godot::Node)

public:
    static constexpr const char *SPEARS_CONTAINER_NAME = "SpearsContainer";
    static constexpr const char *SPEAR_SPAWN_TIMER_NAME = "SpearSpawnTimer";
    // Spears start this high straight above their enemy.
    static constexpr float DROP_HEIGHT = 20.0F;
    // At most this many spears are in "SpearsContainer" at once: a peer's announced spear beyond
    // it is dropped, so announcements cannot fill the scene. Each peer's own timer launches a
    // few per landing time, far below it.
    static constexpr std::size_t MAX_SPEARS = 64;

    FallingSpearsManager();

    void _ready() override;
    void _process(double delta) override;
    void _enter_tree() override {}
    void _exit_tree() override {}
    void _physics_process(double) override {}

    // Not owned.
    FallingSpearsManager *set_game_message_bus(GameMessageBus *bus);

    // "timeout" slot of "SpearSpawnTimer".
    void spawn_local_spear();
    // Slot of "signal_enemy_died", without the death position: spears aimed at that enemy fall
    // straight on.
    void on_enemy_died(std::int64_t enemy_id);

    [[nodiscard]] bool is_serialisation_enabled_for_this_instance() const override;
    [[nodiscard]] std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const override;
    void unsafe_process_network_event(IncomingMessage &&message) override;
    void process_network_events(double delta) override;

protected:
    static void _bind_methods();

private:
    void process_falling_spear_spawned_event(const flatice::FallingSpearSpawned *event);
    // A spear aimed at the enemy, not yet in the tree; null when the scene gives none.
    [[nodiscard]] FallingSpear *make_spear(Enemy *enemy) const;
    // Into the container, straight above `enemy_position` at DROP_HEIGHT.
    void drop_spear(FallingSpear *spear, const godot::Vector3 &enemy_position);
    [[nodiscard]] bool is_full() const;

    godot::Ref<godot::PackedScene> spear_scene;
    godot::Node *spears_container = nullptr;
    godot::Timer *spear_spawn_timer = nullptr;
    GameMessageBus *game_message_bus = nullptr;
    GlobalSignalCarrier *signal_carrier = nullptr;
    // Set once the spear cap has been reported, until the container has room again.
    bool spear_cap_reported = false;
};
