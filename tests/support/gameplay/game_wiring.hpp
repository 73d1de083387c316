#pragma once

#include "network_event_monitors/roman_soldier_manager.h"

#include <godot_cpp/classes/node.hpp>

#include <cstdint>
#include <functional>
#include <memory>

class EnemyManager;
class FallingSpearsManager;
class FunctionalGameMessageBus;
class GameSessionData;
class GameSyncCoordinator;
class GlobalSignalCarrier;
class GoldManager;
class HeartbeatManager;
class NetworkTraversalManager;
class RomanSoldier;

// Wires a game together as the game screen will: the parent of the game level scene
// ("res://screens/GameScreen.tscn"), doing in its tree entry, before any of the level's ready
// steps, what the game screen's tree entry does: the coordinator takes the ICE callbacks; the
// soldier registry becomes an observer; the enemy, spear, gold and heartbeat monitors become
// syncable nodes and observers; the message bus is filled (session data, gold, enemies,
// soldiers, spears, heartbeat); then one soldier per session player joins the root window at
// its spawn point. Its tree exit undoes the registrations in the same order.
//
// A departure ("signal_player_disconnected") closes the player's link and, when the player had a
// soldier, removes it, retargets that player's enemies and marks the heartbeat record. A
// departure report about the local player never removes the local soldier: the peer that sent it
// lost us, we did not leave.
class GameWiring : public godot::Node {
    GDCLASS(GameWiring, godot::Node)

public:
    static constexpr const char *GAME_SCENE_PATH = "res://screens/GameScreen.tscn";
    static constexpr const char *SPAWN_POINTS_NAME = "SpawnPoints";
    static constexpr const char *ENEMY_MANAGER_NAME = "EnemyManager";
    static constexpr const char *GOLD_MANAGER_NAME = "GoldManager";
    static constexpr const char *FALLING_SPEARS_MANAGER_NAME = "FallingSpearsManager";
    static constexpr const char *HEARTBEAT_MANAGER_NAME = "HeartbeatManager";

    using SoldierRemoved = std::function<void(std::int64_t player_id)>;

    GameWiring();
    ~GameWiring() override;

    // A wiring node holding a fresh instance of the game level scene; null when it cannot be
    // loaded. Not yet in the tree.
    static GameWiring *with_game_scene();

    void _enter_tree() override;
    void _exit_tree() override;

    void on_player_disconnected(std::int64_t player_id);
    // Called after a departure removed a soldier (main thread).
    void set_on_soldier_removed(SoldierRemoved callback);

    [[nodiscard]] godot::Node *get_game_scene() const;
    [[nodiscard]] RomanSoldierManager &get_soldiers() { return soldiers; }
    [[nodiscard]] FunctionalGameMessageBus &get_message_bus() { return *message_bus; }
    [[nodiscard]] EnemyManager *get_enemy_manager() const { return enemy_manager; }
    [[nodiscard]] GoldManager *get_gold_manager() const { return gold_manager; }
    [[nodiscard]] FallingSpearsManager *get_falling_spears_manager() const { return falling_spears_manager; }
    [[nodiscard]] HeartbeatManager *get_heartbeat_manager() const { return heartbeat_manager; }
    // Whether the registrations of the last tree entry are in place.
    [[nodiscard]] bool is_registered() const { return registered; }

protected:
    static void _bind_methods();

private:
    void find_game_nodes();
    void register_networking_services();
    void register_game_objects_with_message_bus();
    void spawn_players();
    void unregister_networking_services();

    GameSessionData *game_session_data = nullptr;
    GlobalSignalCarrier *signal_carrier = nullptr;
    NetworkTraversalManager *network_traversal_manager = nullptr;
    GameSyncCoordinator *game_sync_coordinator = nullptr;
    EnemyManager *enemy_manager = nullptr;
    GoldManager *gold_manager = nullptr;
    FallingSpearsManager *falling_spears_manager = nullptr;
    HeartbeatManager *heartbeat_manager = nullptr;
    RomanSoldierManager soldiers;
    std::unique_ptr<FunctionalGameMessageBus> message_bus;
    SoldierRemoved soldier_removed;
    bool registered = false;
    bool disconnection_connected = false;
};
