/*
 * Spawns falling spears above enemies and mirrors spears that peers spawned. While not in the
 * editor, a timer drives spawn_local_spear, which aims at the enemy closest to the local player
 * and announces the spear to peers. Incoming FALLING_SPEAR_SPAWNED messages are queued by
 * unsafe_process_network_event and applied in _process, which runs only while playing online.
 * make_spear and drop_spear are shared by both paths, and the GlobalSignalCarrier's enemy-died
 * signal clears the target of spears aimed at a dead enemy. The game message bus must be set
 * before _ready, since _ready reads it to decide whether to process at all.
 */
#include "network_event_monitors/falling_spears_manager.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/callable.hpp>

#include <memory>
#include <optional>
#include <utility>

#include "assets/characters/roman_soldier.h"
#include "assets/combat/falling_spear.h"
#include "assets/enemies/enemy.h"
#include "autoload/global_signal_carrier.h"
#include "multiplayer/events/falling_spear_spawned.h"
#include "network_event_monitors/game_message_bus.h"
#include "util/enum_util.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"

using namespace godot;

namespace {
// Gives the name FunctionNameResolver resolves for Method on this class; both the binding and the
// Callables below use it, so the bound name and the connected name match.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<FallingSpearsManager, Method>();
}
} // namespace

FallingSpearsManager::FallingSpearsManager() {
    // Loaded once per manager; every spear is instanced from this scene, and if loading fails
    // spear_scene stays null and make_spear returns nullptr.
    spear_scene = ResourceLoader::get_singleton()->load(FallingSpear::SCENE_PATH, "", ResourceLoader::CACHE_MODE_REUSE);
}

void FallingSpearsManager::_bind_methods() {
    // Binding makes these methods reachable by name, which the Callables built in _ready need.
    ClassDB::bind_method(D_METHOD(bound_name<&FallingSpearsManager::spawn_local_spear>()),
                         &FallingSpearsManager::spawn_local_spear);
    ClassDB::bind_method(D_METHOD(bound_name<&FallingSpearsManager::on_enemy_died>()),
                         &FallingSpearsManager::on_enemy_died);
}

void FallingSpearsManager::_ready() {
    // Either child may be missing; every method that uses them checks for null first.
    spears_container = GDUtil::find_node<Node>(this, SPEARS_CONTAINER_NAME);
    spear_spawn_timer = GDUtil::find_node<Timer>(this, SPEAR_SPAWN_TIMER_NAME);

    if (!GDUtil::is_editor_mode()) {
        signal_carrier = get_node<GlobalSignalCarrier>(GlobalSignalCarrier::NODE_PATH);
        if (signal_carrier != nullptr) {
            // The signal carries (enemy id, death position); this slot takes the id alone.
            GDUtil::connect(signal_carrier, GlobalSignalCarrier::SIGNAL_ENEMY_DIED,
                            Callable(this, bound_name<&FallingSpearsManager::on_enemy_died>()).unbind(1), 0);
        }
        // The timer is started only if the connection succeeded, so when it runs,
        // spawn_local_spear is attached to it.
        if (spear_spawn_timer != nullptr &&
            GDUtil::connect(spear_spawn_timer, "timeout",
                            Callable(this, bound_name<&FallingSpearsManager::spawn_local_spear>()), 0)) {
            spear_spawn_timer->start();
        }
    }
    // Reads the bus at this moment: if set_game_message_bus has not run yet, processing stays off
    // and peers' spears are never applied.
    set_process(game_message_bus != nullptr && game_message_bus->is_playing_online());
    set_process_input(false);
    set_physics_process(false);
}

void FallingSpearsManager::_process(double delta) {
    process_network_events(delta);
}

FallingSpearsManager *FallingSpearsManager::set_game_message_bus(GameMessageBus *bus) {
    game_message_bus = bus;
    return this;
}

void FallingSpearsManager::spawn_local_spear() {
    if (game_message_bus == nullptr) {
        return;
    }
    const Node3D *local_player = game_message_bus->get_local_player();
    if (local_player == nullptr) {
        return;
    }
    const std::optional<Node3D *> closest =
        game_message_bus->get_enemy_closest_to_point(local_player->get_global_position());
    // An empty result and a node that is not an Enemy both end here as nullptr.
    Enemy *enemy = closest ? Object::cast_to<Enemy>(*closest) : nullptr;
    if (enemy == nullptr) {
        return;
    }
    const Vector3 enemy_position = enemy->get_global_position();
    // A spear is never placed at a NaN or infinite position.
    if (!enemy_position.is_finite()) {
        return;
    }
    FallingSpear *spear = make_spear(enemy);
    if (spear == nullptr) {
        return;
    }
    // A local spear gets a fresh id; a peer's spear takes the id carried in its message instead.
    spear->auto_assign_id();
    drop_spear(spear, enemy_position);

    // A player without the id meta is reported as player 0.
    const auto player_id = static_cast<std::int64_t>(local_player->get_meta(RomanSoldier::PLAYER_ID_META, 0));
    // Peers find the target by this enemy id in process_falling_spear_spawned_event and drop their
    // copy of the spear with the same spear id.
    broadcast_event(
        std::make_unique<game_events::FallingSpearSpawned>(spear->get_spear_id(), player_id, enemy->get_id()));
}

// Spears aimed at the dead enemy stay in the scene but lose their target.
void FallingSpearsManager::on_enemy_died(std::int64_t enemy_id) {
    if (spears_container == nullptr) {
        return;
    }
    // The loop removes no children, so the count read once stays valid for every index.
    const std::int32_t count = spears_container->get_child_count();
    for (std::int32_t i = 0; i < count; ++i) {
        auto *spear = Object::cast_to<FallingSpear>(spears_container->get_child(i));
        if (spear != nullptr && spear->has_target_enemy() && spear->get_target_enemy_id() == enemy_id) {
            spear->reset_target_enemy();
        }
    }
}

bool FallingSpearsManager::is_serialisation_enabled_for_this_instance() const {
    return false;
}

std::unordered_set<flatice::GAME_MESSAGE_TYPE> FallingSpearsManager::get_observed_events() const {
    return {flatice::GAME_MESSAGE_TYPE_FALLING_SPEAR_SPAWNED};
}

// Only queued here; the message is applied later by process_network_events in _process.
void FallingSpearsManager::unsafe_process_network_event(IncomingMessage &&message) {
    queue_networking_event(std::move(message));
}

// Drains every queued message in one call; a null message counts as NONE and, like any other type,
// is logged and skipped.
void FallingSpearsManager::process_network_events(double) {
    while (pop_network_event()) {
        const flatice::GameMessage *message = get_next_network_event().get_message();
        const flatice::GAME_MESSAGE_TYPE type =
            message != nullptr ? message->message_type() : flatice::GAME_MESSAGE_TYPE_NONE;
        if (type != flatice::GAME_MESSAGE_TYPE_FALLING_SPEAR_SPAWNED) {
            SPDLOG_CRITICAL("Unhandled event type: {}", EnumUtil::to_string(type));
            continue;
        }
        process_falling_spear_spawned_event(message->message_as_FALLING_SPEAR_SPAWNED());
    }
}

void FallingSpearsManager::process_falling_spear_spawned_event(const flatice::FallingSpearSpawned *event) {
    if (event == nullptr || game_message_bus == nullptr) {
        return;
    }
    const std::optional<Node3D *> found = game_message_bus->get_enemy_with_id(event->enemy_id());
    Enemy *enemy = found ? Object::cast_to<Enemy>(*found) : nullptr;
    if (enemy == nullptr) {
        return;
    }
    const Vector3 enemy_position = enemy->get_global_position();
    if (!enemy_position.is_finite()) {
        return;
    }
    // The cap holds only for peers' spears; the warning is logged once per spell at the cap.
    if (is_full()) {
        if (!spear_cap_reported) {
            SPDLOG_WARN("Dropped a peer's spear {}: {} spears are in the scene already", event->spear_id(), MAX_SPEARS);
            spear_cap_reported = true;
        }
        return;
    }
    // Cleared once a spear fits again, so the next time the cap is reached it is reported anew.
    spear_cap_reported = false;
    FallingSpear *spear = make_spear(enemy);
    if (spear == nullptr) {
        return;
    }
    spear->set_spear_id(event->spear_id());
    drop_spear(spear, enemy_position);
}

// Returns a spear that is not yet in the tree; the caller owns it until drop_spear adds it to the
// container.
FallingSpear *FallingSpearsManager::make_spear(Enemy *enemy) const {
    if (spears_container == nullptr || spear_scene.is_null()) {
        return nullptr;
    }
    Node *instance = spear_scene->instantiate();
    auto *spear = Object::cast_to<FallingSpear>(instance);
    if (spear == nullptr) {
        SPDLOG_ERROR("The root of {} is no FallingSpear", FallingSpear::SCENE_PATH);
        if (instance != nullptr) {
            // The instance is outside the tree and held by nothing else, so it is freed here.
            memdelete(instance);
        }
        return nullptr;
    }
    spear->set_target_enemy(enemy);
    return spear;
}

// Requires a non-null spears_container, which make_spear has checked before returning a spear.
void FallingSpearsManager::drop_spear(FallingSpear *spear, const Vector3 &enemy_position) {
    spears_container->add_child(spear);
    // X and Z come from the enemy and Y is the fixed DROP_HEIGHT; the spear is added first so that
    // this global position is resolved under the container's transform.
    spear->set_global_position(Vector3(enemy_position.x, DROP_HEIGHT, enemy_position.z));
}

bool FallingSpearsManager::is_full() const {
    // A missing container counts as not full; make_spear then fails on its own.
    return spears_container != nullptr && static_cast<std::size_t>(spears_container->get_child_count()) >= MAX_SPEARS;
}
