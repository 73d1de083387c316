/*
 * Sets up a running game in a test the way the game screen does, with the level scene as this
 * node's first child. Tree entry looks up the global nodes, finds the four monitors in the level,
 * registers them and the soldier registry with the sync coordinator, fills the message bus and
 * spawns soldiers; the last two run only if registration set `registered`, so the order matters.
 * Tree exit clears the traversal callbacks and undoes the registrations. on_player_disconnected is
 * bound so the carrier's signal can reach it by name.
 */
#include "game_wiring.hpp"

#include "assets/characters/roman_soldier.h"
#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "autoload/network_traversal_manager.h"
#include "network_event_monitors/enemy_manager.h"
#include "network_event_monitors/falling_spears_manager.h"
#include "network_event_monitors/functional_game_message_bus.h"
#include "network_event_monitors/gold_manager.h"
#include "network_event_monitors/heartbeat_manager.h"
#include "util/function_name_resolver.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <utility>

using namespace godot;

namespace {

// Gives the bind and the Callable the same name for a method, so the signal reaches it.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<GameWiring, Method>();
}

} // namespace

GameWiring::GameWiring() : message_bus(std::make_unique<FunctionalGameMessageBus>()) {}

// Defaulted here, where FunctionalGameMessageBus is complete, since the unique_ptr's deleter needs
// the full type.
GameWiring::~GameWiring() = default;

void GameWiring::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&GameWiring::on_player_disconnected>()),
                         &GameWiring::on_player_disconnected);
}

// The level is added before the wiring enters the tree, so the wiring's _enter_tree runs before
// the level's nodes become ready; it must stay child 0 for get_game_scene.
GameWiring *GameWiring::with_game_scene() {
    const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load(GAME_SCENE_PATH);
    Node *level = scene.is_valid() ? scene->instantiate() : nullptr;
    if (level == nullptr) {
        SPDLOG_ERROR("Cannot instantiate {}", GAME_SCENE_PATH);
        return nullptr;
    }
    auto *wiring = memnew(GameWiring);
    wiring->set_name("GameWiring");
    wiring->add_child(level);
    return wiring;
}

Node *GameWiring::get_game_scene() const {
    return get_child_count() > 0 ? get_child(0) : nullptr;
}

void GameWiring::set_on_soldier_removed(SoldierRemoved callback) {
    soldier_removed = std::move(callback);
}

void GameWiring::_enter_tree() {
    // Nothing is wired while running inside the editor.
    if (Engine::get_singleton()->is_editor_hint()) {
        return;
    }
    game_session_data = get_node<GameSessionData>(GameSessionData::NODE_PATH);
    signal_carrier = get_node<GlobalSignalCarrier>(GlobalSignalCarrier::NODE_PATH);
    network_traversal_manager = get_node<NetworkTraversalManager>(NetworkTraversalManager::NODE_PATH);
    // The flag stays set across tree exits, so re-entering the tree does not connect the signal a
    // second time.
    if (signal_carrier != nullptr && !disconnection_connected) {
        disconnection_connected = GDUtil::connect(signal_carrier, GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED,
                                                  Callable(this, bound_name<&GameWiring::on_player_disconnected>()), 0);
    }
    // Registration needs the monitors found first, and the two steps after it check the
    // `registered` flag it sets.
    find_game_nodes();
    register_networking_services();
    register_game_objects_with_message_bus();
    spawn_players();
}

void GameWiring::_exit_tree() {
    if (Engine::get_singleton()->is_editor_hint()) {
        return;
    }
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->clear_callbacks();
    }
    unregister_networking_services();
}

void GameWiring::find_game_nodes() {
    Node *level = get_game_scene();
    if (level == nullptr) {
        SPDLOG_ERROR("No game scene to wire");
        return;
    }
    // A node missing from the level leaves its pointer null, which makes
    // register_networking_services refuse to wire.
    gold_manager = level->get_node<GoldManager>(GOLD_MANAGER_NAME);
    enemy_manager = level->get_node<EnemyManager>(ENEMY_MANAGER_NAME);
    falling_spears_manager = level->get_node<FallingSpearsManager>(FALLING_SPEARS_MANAGER_NAME);
    heartbeat_manager = level->get_node<HeartbeatManager>(HEARTBEAT_MANAGER_NAME);
}

void GameWiring::register_networking_services() {
    game_sync_coordinator = get_node<GameSyncCoordinator>(GameSyncCoordinator::NODE_PATH);
    // Without all five, `registered` stays false, so the bus stays empty, no soldier spawns and
    // tree exit unregisters nothing.
    if (game_sync_coordinator == nullptr || enemy_manager == nullptr || falling_spears_manager == nullptr ||
        gold_manager == nullptr || heartbeat_manager == nullptr) {
        SPDLOG_ERROR("Cannot wire the game: the coordinator or a monitor is missing");
        return;
    }
    game_sync_coordinator->reclaim_ice_callbacks();
    game_sync_coordinator->register_observer(soldiers)
        ->register_sync(enemy_manager)
        ->register_observer(enemy_manager)
        ->register_sync(falling_spears_manager)
        ->register_observer(falling_spears_manager)
        ->register_sync(gold_manager)
        ->register_observer(gold_manager)
        ->register_sync(heartbeat_manager)
        ->register_observer(heartbeat_manager);
    registered = true;
}

void GameWiring::register_game_objects_with_message_bus() {
    if (!registered || game_session_data == nullptr) {
        return;
    }
    // The registry is passed by address; it is a member, so it lives as long as this node and its
    // bus.
    message_bus->register_source(game_session_data)
        ->register_source(gold_manager)
        ->register_source(enemy_manager)
        ->register_source(&soldiers)
        ->register_source(falling_spears_manager)
        ->register_source(heartbeat_manager);
}

void GameWiring::spawn_players() {
    Node *level = get_game_scene();
    if (!registered || game_session_data == nullptr || level == nullptr) {
        return;
    }
    // Soldiers join the root window, not the level, so they sit outside this node's subtree.
    Window *root = get_tree()->get_root();
    Node *spawn_points = level->get_node<Node>(SPAWN_POINTS_NAME);
    const int spawn_count = spawn_points != nullptr ? spawn_points->get_child_count() : 0;
    for (const auto &[player_id, player] : game_session_data->get_players()) {
        const bool local = player_id == game_session_data->get_local_player_id();
        int index = player.get_spawn_index();
        // An index outside the spawn points falls back to the first: spawn index 3 with two points
        // uses point 0, and so does -1.
        if (index < 0 || index >= spawn_count) {
            index = 0;
        }
        // Stays at the origin when there are no spawn points or the chosen one is not a Node3D.
        Vector3 position;
        if (spawn_count > 0) {
            if (auto *point = Object::cast_to<Node3D>(spawn_points->get_child(index))) {
                position = point->get_position();
            }
        }
        RomanSoldier *soldier = soldiers.create_roman_soldier(player_id, local);
        // A player whose soldier cannot be created is skipped; the others still spawn.
        if (soldier == nullptr) {
            continue;
        }
        root->add_child(soldier);
        soldier->set_camera_current(local)->set_player_name(player.get_username())->set_position(position);
        soldier->set_remote_position(position);
    }
}

void GameWiring::unregister_networking_services() {
    if (!registered || game_sync_coordinator == nullptr) {
        return;
    }
    game_sync_coordinator->unregister_observer(soldiers)
        ->unregister_sync(enemy_manager)
        ->unregister_observer(enemy_manager)
        ->unregister_sync(falling_spears_manager)
        ->unregister_observer(falling_spears_manager)
        ->unregister_sync(gold_manager)
        ->unregister_observer(gold_manager)
        ->unregister_sync(heartbeat_manager)
        ->unregister_observer(heartbeat_manager);
    // Cleared so a second exit unregisters nothing and the next entry registers anew.
    registered = false;
}

void GameWiring::on_player_disconnected(std::int64_t player_id) {
    if (game_session_data == nullptr) {
        return;
    }
    const std::int64_t lobby_owner = game_session_data->get_lobby_owner_id();
    // A report about the local player is dropped before anything else, so no link is closed
    // either.
    if (player_id == game_session_data->get_local_player_id()) {
        SPDLOG_WARN("Ignoring a departure report about the local player {}", player_id);
        return;
    }
    // The link is closed even when the player never had a soldier.
    if (network_traversal_manager != nullptr) {
        network_traversal_manager->disconnect_player(player_id);
    }
    // Only when remove_player reports a removal do the monitors, the callback and the lobby-owner
    // check run.
    if (!soldiers.remove_player(player_id)) {
        return;
    }
    if (enemy_manager != nullptr) {
        enemy_manager->player_disconnected(player_id);
    }
    if (heartbeat_manager != nullptr) {
        heartbeat_manager->player_disconnected(player_id);
    }
    if (soldier_removed) {
        soldier_removed(player_id);
    }
    // The owner's departure ends the game only after its soldier was removed; the owner id was
    // read before any of the calls above.
    if (player_id == lobby_owner) {
        SPDLOG_WARN("Lobby owner disconnected. Stopping the game");
        game_session_data->set_reason_for_game_finishing(GameSessionData::HOST_DISCONNECTED);
    }
}
