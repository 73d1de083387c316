/*
 * Answers GameMessageBus queries by forwarding each one to a std::function that a register_source
 * overload fills in. The session source supplies lobby and online state, the soldier manager
 * supplies player lookups, and the enemy manager supplies enemy lookups. Each manager overload
 * also hands this bus back to the manager through set_game_message_bus. Only the session overload
 * does not. A query must not be made before its source is registered, and every registered source
 * must outlive the queries made through it.
 */
#include "network_event_monitors/functional_game_message_bus.h"

#include "assets/characters/roman_soldier.h"
#include "assets/enemies/enemy.h"
#include "autoload/game_session_data.h"
#include "network_event_monitors/enemy_manager.h"
#include "network_event_monitors/falling_spears_manager.h"
#include "network_event_monitors/gold_manager.h"
#include "network_event_monitors/heartbeat_manager.h"
#include "network_event_monitors/roman_soldier_manager.h"

#include <godot_cpp/classes/node3d.hpp>

using namespace godot;

namespace {

// Empty stays empty; a present enemy is handed out as the same object, as a node.
std::optional<Node3D *> as_node(const std::optional<Enemy *> &enemy) {
    if (!enemy) {
        return std::nullopt;
    }
    // A present null Enemy pointer stays present and holds null.
    return static_cast<Node3D *>(*enemy);
}

} // namespace

// Each getter calls its stored query; if the matching register_source has not run, the
// std::function is empty and calling it throws std::bad_function_call.
std::int64_t FunctionalGameMessageBus::get_lobby_owner_id() const {
    return lobby_owner_id_query();
}

bool FunctionalGameMessageBus::is_lobby_owner() const {
    return lobby_owner_query();
}

bool FunctionalGameMessageBus::is_playing_online() const {
    return playing_online_query();
}

std::optional<Node3D *> FunctionalGameMessageBus::get_player_with_id(std::int64_t player_id) const {
    return player_with_id_query(player_id);
}

Node3D *FunctionalGameMessageBus::get_local_player() const {
    return local_player_query();
}

Node3D *FunctionalGameMessageBus::get_random_player() const {
    return random_player_query();
}

std::optional<Node3D *> FunctionalGameMessageBus::get_player_closest_to_point(const Vector3 &point) const {
    return player_closest_to_point_query(point);
}

std::optional<Node3D *> FunctionalGameMessageBus::get_enemy_with_id(std::int64_t enemy_id) const {
    return enemy_with_id_query(enemy_id);
}

std::optional<Node3D *> FunctionalGameMessageBus::get_enemy_closest_to_point(const Vector3 &point) const {
    return enemy_closest_to_point_query(point);
}

FunctionalGameMessageBus *FunctionalGameMessageBus::register_source(const GameSessionData *session) {
    // The lambdas keep the raw session pointer and read it anew on every query, so answers track
    // the session's current state.
    lobby_owner_id_query = [session] { return session->get_lobby_owner_id(); };
    lobby_owner_query = [session] { return session->is_lobby_owner(); };
    playing_online_query = [session] { return session->is_playing_online(); };
    return this;
}

FunctionalGameMessageBus *FunctionalGameMessageBus::register_source(RomanSoldierManager *soldiers) {
    player_with_id_query = [soldiers](std::int64_t player_id) { return soldiers->get_player_from_id(player_id); };
    // The explicit return type converts whatever the soldier manager returns to a Node3D pointer.
    local_player_query = [soldiers]() -> Node3D * { return soldiers->get_local_player(); };
    player_closest_to_point_query = [soldiers](const Vector3 &point) {
        return soldiers->get_player_closest_to_point(point);
    };
    random_player_query = [soldiers]() -> Node3D * { return soldiers->get_random_player(); };
    // Links the soldier manager back to this bus, so registering is also how it gets its bus.
    soldiers->set_game_message_bus(this);
    return this;
}

FunctionalGameMessageBus *FunctionalGameMessageBus::register_source(EnemyManager *enemies) {
    // Enemy results pass through as_node so that callers get Node3D pointers like the player
    // queries return.
    enemy_with_id_query = [enemies](std::int64_t enemy_id) { return as_node(enemies->find_enemy(enemy_id)); };
    enemy_closest_to_point_query = [enemies](const Vector3 &point) {
        return as_node(enemies->get_enemy_closest_to_point(point));
    };
    enemies->set_game_message_bus(this);
    return this;
}

FunctionalGameMessageBus *FunctionalGameMessageBus::register_source(GoldManager *gold) {
    // These managers add no queries; registering only gives them the bus.
    gold->set_game_message_bus(this);
    return this;
}

FunctionalGameMessageBus *FunctionalGameMessageBus::register_source(FallingSpearsManager *spears) {
    spears->set_game_message_bus(this);
    return this;
}

FunctionalGameMessageBus *FunctionalGameMessageBus::register_source(HeartbeatManager *heartbeat) {
    heartbeat->set_game_message_bus(this);
    return this;
}
