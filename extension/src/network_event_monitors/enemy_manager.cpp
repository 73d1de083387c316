/*
 * Spawns enemies, keeps them under a container node and syncs them between peers. On the lobby
 * owner, a timer spawns random enemies near a random player, and serialise_state packs every child
 * into a locations snapshot. While online, _process drains queued network events. Snapshots apply
 * only from the lobby owner on a peer that isn't it, and enemy-died messages from any sender. Two
 * id sets reconcile deaths: died_here keeps ids that died locally or by a peer's confirmation, so
 * snapshots cannot revive them. left_out_of_snapshot keeps ids killed only because a snapshot
 * omitted them, which a later snapshot may restore.
 */
#include "network_event_monitors/enemy_manager.h"

#include "assets/enemies/enemy.h"
#include "autoload/global_signal_carrier.h"
#include "multiplayer/events/enemy_location.h"
#include "multiplayer/events/enemy_locations_event.h"
#include "multiplayer/events/peer_value_bounds.h"
#include "network_event_monitors/game_message_bus.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"
#include "util/log_rate_limiter.h"
#include "util/random_util.h"

#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

using namespace godot;

namespace {

// Resolves a member's Godot-bound name, so binding and Callables use one and the same string.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<EnemyManager, Method>();
}

// Spawn angles are drawn between zero and this value and fed to cos and sin, which take radians.
constexpr float FULL_TURN = 6.2831855F;

// The union tag's enumerator name; empty past the last kind.
std::string message_type_name(flatice::GAME_MESSAGE_TYPE type) {
    if (type > flatice::GAME_MESSAGE_TYPE_MAX) {
        return {};
    }
    return std::string("GAME_MESSAGE_TYPE_") + flatice::EnumNameGAME_MESSAGE_TYPE(type);
}

Ref<PackedScene> load_scene(const char *path) {
    // CACHE_MODE_REUSE hands back an already loaded scene. A failed load gives a null Ref, which
    // create_enemy reports.
    return ResourceLoader::get_singleton()->load(path, "", ResourceLoader::CACHE_MODE_REUSE);
}

} // namespace

void EnemyManager::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&EnemyManager::on_enemy_spawn_timer_tick>()),
                         &EnemyManager::on_enemy_spawn_timer_tick);
    ClassDB::bind_method(D_METHOD(bound_name<&EnemyManager::on_enemy_died>()), &EnemyManager::on_enemy_died);
}

// All three scenes load when the node is constructed, before it enters the tree.
EnemyManager::EnemyManager()
    : balloctopus_scene(load_scene(BALLOCTOPUS_SCENE_PATH)), shadowbat_scene(load_scene(SHADOWBAT_SCENE_PATH)),
      troll_scene(load_scene(TROLL_SCENE_PATH)) {}

EnemyManager::~EnemyManager() = default;

void EnemyManager::_enter_tree() {}

// The bus must be set before this runs: spawning and event processing are decided here once, and
// with no bus neither happens. Enemy deaths are connected in the game only, not in the editor.
void EnemyManager::_ready() {
    enemy_spawn_timer = GDUtil::find_node<Timer>(this, ENEMY_SPAWN_TIMER_NAME);
    enemy_container = GDUtil::find_node<Node>(this, ENEMY_CONTAINER_NAME);
    if (!GDUtil::is_editor_mode()) {
        signal_carrier = Object::cast_to<GlobalSignalCarrier>(get_node_or_null(GlobalSignalCarrier::NODE_PATH));
        if (signal_carrier != nullptr) {
            // The signal carries (enemy id, death position); the slot takes the id alone.
            const Callable died = Callable(this, bound_name<&EnemyManager::on_enemy_died>()).unbind(1);
            GDUtil::connect(signal_carrier, GlobalSignalCarrier::SIGNAL_ENEMY_DIED, died, 0);
        }
        if (is_lobby_owner() && enemy_spawn_timer != nullptr) {
            const Callable tick(this, bound_name<&EnemyManager::on_enemy_spawn_timer_tick>());
            // The timer starts only once its timeout is connected.
            if (GDUtil::connect(enemy_spawn_timer, "timeout", tick, 0)) {
                enemy_spawn_timer->start();
            }
        }
    }
    // Events are drained only when playing online; physics and input processing stay off.
    set_process(game_message_bus != nullptr && game_message_bus->is_playing_online());
    set_physics_process(false);
    set_process_input(false);
}

void EnemyManager::_process(double delta) {
    process_network_events(delta);
}

void EnemyManager::_physics_process(double) {}

void EnemyManager::_exit_tree() {}

EnemyManager *EnemyManager::set_game_message_bus(GameMessageBus *bus) {
    game_message_bus = bus;
    return this;
}

bool EnemyManager::is_lobby_owner() const {
    return game_message_bus != nullptr && game_message_bus->is_lobby_owner();
}

// Needs enemy_container set; a child that is not an Enemy gives null.
Enemy *EnemyManager::enemy_at(std::int32_t child_index) const {
    return Object::cast_to<Enemy>(enemy_container->get_child(child_index));
}

// Enemies are found by child name, which is the id written in decimal. A missing node or a
// non-Enemy gives nullopt.
std::optional<Enemy *> EnemyManager::find_enemy(std::int64_t id) const {
    if (enemy_container == nullptr) {
        return std::nullopt;
    }
    auto *enemy = Object::cast_to<Enemy>(enemy_container->get_node_or_null(NodePath(String::num_int64(id))));
    if (enemy == nullptr) {
        return std::nullopt;
    }
    return enemy;
}

// Linear scan of every child; nullopt when no live enemy has a finite position. Example: live
// enemies at distances 5, 3 and 3 give the first one at 3.
std::optional<Enemy *> EnemyManager::get_enemy_closest_to_point(const Vector3 &point) const {
    if (enemy_container == nullptr) {
        return std::nullopt;
    }
    std::optional<Enemy *> closest;
    float closest_distance = 0.0F;
    const std::int32_t count = enemy_container->get_child_count();
    for (std::int32_t index = 0; index < count; ++index) {
        Enemy *enemy = enemy_at(index);
        // An enemy somewhere no distance can be measured to is nobody's closest.
        if (enemy == nullptr || enemy->is_dead() || !enemy->get_global_position().is_finite()) {
            continue;
        }
        const float distance = enemy->get_global_position().distance_to(point);
        // Strictly nearer only: of equally near enemies the earlier child stays.
        if (!closest || distance < closest_distance) {
            closest = enemy;
            closest_distance = distance;
        }
    }
    return closest;
}

// Any type other than the first two gets the troll scene, so every type number from a snapshot
// maps to some scene.
Ref<PackedScene> EnemyManager::scene_of(std::uint32_t type) const {
    switch (type) {
        case Enemy::BALLOCTOPUS:
            return balloctopus_scene;
        case Enemy::SHADOW_BAT:
            return shadowbat_scene;
        default:
            return troll_scene;
    }
}

// Returns an Enemy the caller must add to the tree, or null when the scene is missing or its root
// is not an Enemy; that stray root is freed here.
Enemy *EnemyManager::create_enemy(std::uint32_t type) {
    const Ref<PackedScene> scene = scene_of(type);
    if (scene.is_null()) {
        SPDLOG_ERROR("No enemy scene for type {}", type);
        return nullptr;
    }
    Node *root = scene->instantiate();
    auto *enemy = Object::cast_to<Enemy>(root);
    if (enemy == nullptr) {
        SPDLOG_ERROR("The scene of enemy type {} is not an Enemy", type);
        if (root != nullptr) {
            memdelete(root);
        }
        return nullptr;
    }
    enemy->set_enemy_type(type);
    return enemy;
}

// A point SPAWN_DISTANCE away from the player on the horizontal plane, at the player's height;
// with no player, the origin is the centre. Example: angle 0 puts it SPAWN_DISTANCE along +x.
Vector3 EnemyManager::spawn_position(float angle, const Node3D *player) const {
    const Vector3 base = player != nullptr ? player->get_global_position() : Vector3();
    return {base.x + SPAWN_DISTANCE * std::cos(angle), base.y, base.z + SPAWN_DISTANCE * std::sin(angle)};
}

void EnemyManager::on_enemy_spawn_timer_tick() {
    // Runs only on the lobby owner, whose timer _ready connected.
    if (enemy_container == nullptr) {
        return;
    }
    const RandomUtil &random = RandomUtil::get_instance();
    // Drawn in this order: angle, player, type.
    const float angle = random.randf_range(0.0F, FULL_TURN);
    Node3D *player = game_message_bus != nullptr ? game_message_bus->get_random_player() : nullptr;
    const Vector3 position = spawn_position(angle, player);
    const auto type = static_cast<std::uint32_t>(random.randi_range(Enemy::BALLOCTOPUS, Enemy::TROLL));

    Enemy *enemy = create_enemy(type);
    if (enemy == nullptr) {
        return;
    }
    enemy->set_target_player(player);
    enemy->assign_random_name();
    enemy_container->add_child(enemy);
    // Placed after add_child, since Godot's global transform needs the node inside the tree.
    enemy->set_global_position(position);
}

// Slot for the global enemy-died signal; an id with no enemy node here is ignored.
void EnemyManager::on_enemy_died(std::int64_t enemy_id) {
    const std::optional<Enemy *> enemy = find_enemy(enemy_id);
    if (!enemy) {
        return;
    }
    // Killed only by a snapshot's omission: it may still come back (its id stays remembered as such
    // until a snapshot brings it back or a peer confirms its death).
    if (!left_out_of_snapshot.contains(enemy_id)) {
        died_here.insert(enemy_id);
    }
    // The enemy frees itself once the signal's emission is over.
    enemy_container->remove_child(*enemy);
}

// Every enemy that chased the leaving player turns to the player now closest to it, or loses its
// target when none is found.
void EnemyManager::player_disconnected(std::int64_t player_id) {
    if (enemy_container == nullptr) {
        return;
    }
    const std::int32_t count = enemy_container->get_child_count();
    for (std::int32_t index = 0; index < count; ++index) {
        Enemy *enemy = enemy_at(index);
        if (enemy == nullptr || !enemy->is_targeting_player(player_id)) {
            continue;
        }
        const std::optional<Node3D *> closest =
            game_message_bus != nullptr ? game_message_bus->get_player_closest_to_point(enemy->get_global_position())
                                        : std::nullopt;
        if (closest && *closest != nullptr) {
            enemy->set_target_player(*closest);
        } else {
            enemy->reset_target_player();
        }
    }
}

// The two message kinds this monitor receives; anything else reaching it is only logged.
std::unordered_set<flatice::GAME_MESSAGE_TYPE> EnemyManager::get_observed_events() const {
    return {flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS, flatice::GAME_MESSAGE_TYPE_ENEMY_DIED};
}

// Only queues the message; it is handled in process_network_events during _process.
void EnemyManager::unsafe_process_network_event(IncomingMessage &&message) {
    queue_networking_event(std::move(message));
}

// Refills the snapshot spawn budget by the frame's delta, then handles each queued event in turn.
// A message with no root counts as NONE and is only logged.
void EnemyManager::process_network_events(double delta) {
    snapshot_spawns.refill(delta);
    while (pop_network_event()) {
        const IncomingMessage &message = get_next_network_event();
        const flatice::GameMessage *root = message.get_message();
        const flatice::GAME_MESSAGE_TYPE type =
            root != nullptr ? root->message_type() : flatice::GAME_MESSAGE_TYPE_NONE;
        switch (type) {
            case flatice::GAME_MESSAGE_TYPE_ENEMY_DIED:
                process_enemy_died_event(root->message_as_ENEMY_DIED());
                break;
            case flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS:
                if (accepts_snapshot_from(message.get_player_id())) {
                    process_enemy_locations_event(root->message_as_ENEMY_LOCATIONS());
                }
                break;
            default:
                SPDLOG_WARN("Unhandled event type: {}", message_type_name(type));
                break;
        }
    }
}

// Snapshots count only from the lobby owner, and the owner itself takes none, so its own state is
// not overwritten by peers.
bool EnemyManager::accepts_snapshot_from(std::int64_t sender_player_id) const {
    if (game_message_bus == nullptr) {
        return false;
    }
    if (game_message_bus->is_lobby_owner()) {
        SPDLOG_PEER_WARN("Dropped an enemy snapshot from player {}: this peer owns the lobby", sender_player_id);
        return false;
    }
    const std::int64_t lobby_owner = game_message_bus->get_lobby_owner_id();
    if (sender_player_id != lobby_owner) {
        SPDLOG_PEER_WARN("Dropped an enemy snapshot from player {}: the lobby owner is player {}", sender_player_id,
                         lobby_owner);
        return false;
    }
    return true;
}

// Kills the enemy if present. If a snapshot already removed it, the id moves from
// left_out_of_snapshot to died_here, so no later snapshot can revive it. An id that is neither
// present nor left out is ignored.
void EnemyManager::process_enemy_died_event(const flatice::EnemyDied *death) {
    if (death == nullptr) {
        return;
    }
    const std::int64_t enemy_id = death->enemy_id();
    // A death confirmed by a peer: the id stays dead here, also when a snapshot already took it.
    const bool was_left_out = left_out_of_snapshot.erase(enemy_id) > 0;
    const std::optional<Enemy *> enemy = find_enemy(enemy_id);
    if (enemy) {
        (*enemy)->die(false);
    } else if (was_left_out) {
        died_here.insert(enemy_id);
    }
}

// Reconciles the container with the owner's list: creates missing listed enemies within the caps,
// updates live ones and kills every present enemy the list omits.
void EnemyManager::process_enemy_locations_event(const flatice::EnemyLocations *snapshot) {
    // Without its list a snapshot says nothing, unlike an empty list.
    if (snapshot == nullptr || snapshot->locations() == nullptr || enemy_container == nullptr) {
        return;
    }
    const auto &records = *snapshot->locations();
    // An oversized snapshot is dropped whole: nothing is created, moved or killed for it.
    if (records.size() > MAX_SNAPSHOT_RECORDS) {
        SPDLOG_PEER_WARN("Dropped an enemy snapshot of {} records (at most {})", records.size(), MAX_SNAPSHOT_RECORDS);
        return;
    }
    std::unordered_set<std::int64_t> listed;
    listed.reserve(records.size());
    std::size_t out_of_bounds = 0;
    std::size_t over_cap = 0;
    std::size_t over_rate = 0;
    for (const flatice::EnemyLocation *record : records) {
        // A listed id keeps its enemy, also when its record is dropped below.
        listed.insert(record->id());
        const Vector3 position = game_events::GameEvent::deserialise_vector3(record->position());
        if (!peer_value_bounds::is_position(position)) {
            ++out_of_bounds;
            continue;
        }
        Enemy *enemy = find_enemy(record->id()).value_or(nullptr);
        if (enemy == nullptr) {
            // A death known here wins over the snapshot listing the id.
            if (died_here.contains(record->id())) {
                continue;
            }
            // The cap counts every child already in the container, not only enemies created from
            // snapshots.
            if (static_cast<std::size_t>(enemy_container->get_child_count()) >= MAX_ENEMIES_FROM_SNAPSHOTS) {
                ++over_cap;
                continue;
            }
            // A record refused by the rate or count cap just waits: the next snapshot that lists
            // the id tries again.
            if (!snapshot_spawns.try_take()) {
                ++over_rate;
                continue;
            }
            // Listed alive again after a snapshot left it out: back for good, as far as we know.
            left_out_of_snapshot.erase(record->id());
            enemy = create_enemy(record->type());
            if (enemy == nullptr) {
                continue;
            }
            const std::optional<Node3D *> target =
                game_message_bus != nullptr ? game_message_bus->get_player_with_id(record->target_player_id())
                                            : std::nullopt;
            // The owner's id is kept so later snapshots and death messages match this enemy.
            enemy->set_enemy_id(record->id());
            // A target id with no player here leaves the enemy without a target.
            enemy->set_target_player(target.value_or(nullptr));
            enemy_container->add_child(enemy);
            enemy->set_global_position(position);
        }
        if (!record->is_alive() || enemy->is_dead()) {
            // Reported dead: it only stops blocking; the death itself comes by message or by
            // a later snapshot without it.
            enemy->disable_collisions();
        } else {
            enemy->set_remote_position(position);
        }
    }
    if (out_of_bounds > 0) {
        SPDLOG_PEER_WARN("Dropped {} enemy records whose position is not finite or out of bounds", out_of_bounds);
    }
    if (over_cap > 0) {
        SPDLOG_PEER_WARN("Made no enemy for {} records: {} enemies are here already", over_cap,
                         MAX_ENEMIES_FROM_SNAPSHOTS);
    }
    if (over_rate > 0) {
        SPDLOG_PEER_WARN("Made no enemy for {} records yet: snapshots create at most {} enemies a second", over_rate,
                         SNAPSHOT_ENEMIES_PER_SECOND);
    }

    // Omission pass: each present enemy the list did not name is killed, and its id is remembered
    // as left out only when die returns true.
    const std::int32_t count = enemy_container->get_child_count();
    for (std::int32_t index = 0; index < count; ++index) {
        Enemy *enemy = enemy_at(index);
        if (enemy != nullptr && !listed.contains(enemy->get_id()) && enemy->die(false)) {
            left_out_of_snapshot.insert(enemy->get_id());
        }
    }
}

// Lists every Enemy child in child order with id, type, alive flag, target and position; with no
// container, the list is empty.
std::unique_ptr<game_events::GameEvent> EnemyManager::serialise_state() const {
    std::vector<game_events::EnemyLocation> locations;
    if (enemy_container != nullptr) {
        const std::int32_t count = enemy_container->get_child_count();
        locations.reserve(static_cast<std::size_t>(count));
        for (std::int32_t index = 0; index < count; ++index) {
            const Enemy *enemy = enemy_at(index);
            if (enemy == nullptr) {
                continue;
            }
            game_events::EnemyLocation location(enemy->get_id());
            location.set_type(enemy->get_enemy_type())
                .set_is_alive(enemy->is_alive())
                .set_target_player_id(enemy->get_target_player_id())
                .set_position(enemy->get_global_position());
            locations.push_back(std::move(location));
        }
    }
    return std::make_unique<game_events::EnemyLocationsEvent>(std::move(locations));
}

// Only the lobby owner sends snapshots.
bool EnemyManager::is_serialisation_enabled_for_this_instance() const {
    return is_lobby_owner();
}
