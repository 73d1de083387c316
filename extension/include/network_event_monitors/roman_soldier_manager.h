#pragma once

#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/network_message_observer.h"

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <schemas/game_message_generated.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace godot {
class Node3D;
}

class GameMessageBus;
class RomanSoldier;

// The soldiers of the running game by player id: creates them, answers the player queries of the
// message bus and routes each player's action messages to that player's soldier. It does not own
// the soldiers; the scene tree does.
// No cap is needed on what peers make it create: soldiers come only from the game's session players,
// and a message for a player without a soldier is dropped.
//
// The map is written on the main thread only, under `soldiers_mutex`; the incoming thread reads it
// under the same lock for the whole look-up and hand-over, so it never reaches a soldier whose
// removal has returned. Main-thread readers take no lock: no other thread writes.
class RomanSoldierManager : public NetworkMessageObserver {
public:
    RomanSoldierManager();
    // Frees no soldier.
    ~RomanSoldierManager() override;

    RomanSoldierManager(const RomanSoldierManager &) = delete;
    RomanSoldierManager &operator=(const RomanSoldierManager &) = delete;

    // A new soldier, not yet in the tree (the caller adds it). An id already registered keeps its
    // soldier and the new one stays unlisted; with `is_local` the new one is the local soldier
    // either way. Null when the scene cannot be made.
    RomanSoldier *create_roman_soldier(std::int64_t player_id, bool is_local);

    // Kept, never asked.
    RomanSoldierManager *set_game_message_bus(GameMessageBus *bus);

    [[nodiscard]] std::optional<godot::Node3D *> get_player_from_id(std::int64_t player_id) const;
    // Uniform over the registered soldiers; null when there is none.
    [[nodiscard]] RomanSoldier *get_random_player() const;
    // The nearest by global position; ties keep the soldier met first in the map's order.
    [[nodiscard]] std::optional<godot::Node3D *> get_player_closest_to_point(const godot::Vector3 &point) const;
    // Null when this peer has no soldier, also once its soldier has been removed.
    [[nodiscard]] RomanSoldier *get_local_player() const;
    // 0 without a local soldier.
    [[nodiscard]] std::int64_t get_local_player_id() const;

    // Queues the soldier for freeing and forgets it (the local one included); false for an
    // unknown id.
    bool remove_player(std::int64_t player_id);

    [[nodiscard]] std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const override;
    // Incoming thread: into the sender's soldier's inbox; dropped when the sender has none.
    void unsafe_process_network_event(IncomingMessage &&message) override;

private:
    godot::Ref<godot::PackedScene> roman_soldier_scene;
    // Written on the main thread under soldiers_mutex; read on the incoming thread under it.
    std::unordered_map<std::int64_t, RomanSoldier *> soldiers;
    RomanSoldier *local_player = nullptr;
    GameMessageBus *game_message_bus = nullptr;
    mutable std::mutex soldiers_mutex;
};
