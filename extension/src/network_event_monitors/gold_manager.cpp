/*
 * Keeps the jewels that dead enemies drop and the shared gold score. A local enemy death drops a
 * jewel whose id is the enemy id and announces it. Peers' GOLD_SPAWNED, GOLD_COLLECTED and
 * GAME_SCORE_UPDATED messages are queued by unsafe_process_network_event and applied in _process,
 * a bounded number per frame. Jewels are children of the gold container named by their decimal id,
 * and collected_gold_ids remembers every id already scored. Together they stop an id from spawning
 * or scoring twice. Score changes are mirrored to the label and to GameSessionData.
 */
#include "network_event_monitors/gold_manager.h"

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/string.hpp>

#include <limits>
#include <memory>
#include <utility>

#include "assets/consumables/gold.h"
#include "autoload/game_session_data.h"
#include "autoload/global_signal_carrier.h"
#include "multiplayer/events/game_event.h"
#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/gold_collected.h"
#include "multiplayer/events/gold_spawned.h"
#include "multiplayer/events/peer_value_bounds.h"
#include "util/enum_util.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"
#include "util/log_rate_limiter.h"

using namespace godot;

namespace {
// Name under which Method is bound and connected, so both always use the same string.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<GoldManager, Method>();
}

// A jewel's value from the scene may be anything: the score stops at the ends of its range
// instead of wrapping.
std::int32_t saturating_add(std::int32_t score, std::int32_t value) {
    // __builtin_add_overflow stores the wrapped sum and returns true on overflow. For example,
    // 2147483640 + 10 overflows and yields INT32_MAX, while -2147483640 + -10 yields INT32_MIN.
    std::int32_t sum = 0;
    if (!__builtin_add_overflow(score, value, &sum)) {
        return sum;
    }
    return value > 0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
}

// Gold id 42 becomes the node name "42"; find_gold looks jewels up by this name.
String node_name_of(std::int64_t gold_id) {
    return String::num_int64(gold_id);
}
} // namespace

GoldManager::GoldManager() {
    // Every jewel is instanced from this scene; if the load fails, drop_jewel makes nothing.
    gold_scene = ResourceLoader::get_singleton()->load(Gold::SCENE_PATH, "", ResourceLoader::CACHE_MODE_REUSE);
}

void GoldManager::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&GoldManager::on_gold_collected>()), &GoldManager::on_gold_collected);
    ClassDB::bind_method(D_METHOD(bound_name<&GoldManager::on_enemy_died>()), &GoldManager::on_enemy_died);
}

void GoldManager::_ready() {
    gold_label = GDUtil::find_node<Label>(this, GOLD_LABEL_NAME);
    gold_container = GDUtil::find_node<Node>(this, GOLD_CONTAINER_NAME);

    // Per-frame processing stays off unless the game is online outside the editor; only then are
    // peers' messages applied.
    set_process(false);
    if (!GDUtil::is_editor_mode()) {
        game_session_data = get_node<GameSessionData>(GameSessionData::NODE_PATH);
        signal_carrier = get_node<GlobalSignalCarrier>(GlobalSignalCarrier::NODE_PATH);
        if (signal_carrier != nullptr) {
            // The enemy-died slot here takes both the id and the death position, which gives the
            // drop point.
            GDUtil::connect(signal_carrier, GlobalSignalCarrier::SIGNAL_GOLD_COLLECTED,
                            Callable(this, bound_name<&GoldManager::on_gold_collected>()), 0);
            GDUtil::connect(signal_carrier, GlobalSignalCarrier::SIGNAL_ENEMY_DIED,
                            Callable(this, bound_name<&GoldManager::on_enemy_died>()), 0);
        }
        set_process(game_session_data != nullptr && game_session_data->is_playing_online());
    }
    set_physics_process(false);
    set_process_input(false);
}

void GoldManager::_process(double delta) {
    process_network_events(delta);
}

GoldManager *GoldManager::set_game_message_bus(GameMessageBus *bus) {
    game_message_bus = bus;
    return this;
}

void GoldManager::on_enemy_died(std::int64_t enemy_id, const Vector3 &position) {
    // An id already lying in the scene or already collected is never dropped again, so a repeated
    // death signal makes one jewel.
    if (holds_or_collected(enemy_id)) {
        return;
    }
    // Only X and Z come from the death position; the finiteness check runs on the point actually
    // used.
    const Vector3 drop_position(position.x, DROP_HEIGHT, position.z);
    if (!drop_position.is_finite()) {
        SPDLOG_PEER_WARN("No jewel for enemy {}: its death position is not finite", enemy_id);
        return;
    }
    // Over the cap a drop is neither made nor announced.
    if (!has_room_for_jewel(enemy_id)) {
        return;
    }
    drop_jewel(enemy_id, drop_position);
    broadcast_event(std::make_unique<game_events::GoldSpawned>(enemy_id, drop_position));
}

void GoldManager::on_gold_collected(std::int64_t gold_id) {
    const std::optional<Gold *> gold = find_gold(gold_id);
    if (!gold) {
        return;
    }
    // insert reports true only the first time an id is seen, so a repeated collection adds no
    // score and sends nothing, yet the jewel is still freed.
    if (collected_gold_ids.insert(gold_id).second) {
        update_game_score(saturating_add(game_score, (*gold)->get_gold_value()));
        broadcast_event(std::make_unique<game_events::GoldCollected>(gold_id));
        broadcast_event(std::make_unique<game_events::GameScoreUpdated>(game_score));
    }
    (*gold)->queue_free();
}

// A peer's jewel must also pass peer_value_bounds::is_position, a stricter test than the
// finiteness check for local drops; returns this for chaining.
GoldManager *GoldManager::create_gold(std::int64_t gold_id, const Vector3 &position) {
    if (holds_or_collected(gold_id)) {
        return this;
    }
    if (!peer_value_bounds::is_position(position)) {
        SPDLOG_PEER_WARN("Dropped a peer's jewel {}: its position is not finite or out of bounds", gold_id);
        return this;
    }
    if (!has_room_for_jewel(gold_id)) {
        return this;
    }
    drop_jewel(gold_id, position);
    return this;
}

bool GoldManager::has_room_for_jewel(std::int64_t gold_id) {
    // A missing container counts as room; drop_jewel then makes nothing.
    if (gold_container == nullptr || static_cast<std::size_t>(gold_container->get_child_count()) < MAX_JEWELS) {
        jewel_cap_reported = false;
        return true;
    }
    if (!jewel_cap_reported) {
        // Once per spell at the cap, and rate-limited as well: a peer's pick-up followed by two
        // drops ends a spell and starts the next one every frame.
        SPDLOG_PEER_WARN("No jewel {}: {} jewels lie in the scene already", gold_id, MAX_JEWELS);
        jewel_cap_reported = true;
    }
    return false;
}

std::optional<Gold *> GoldManager::find_gold(std::int64_t gold_id) const {
    if (gold_container == nullptr) {
        return std::nullopt;
    }
    // Looks only among the container's direct children, by the decimal-id name.
    Gold *gold = Object::cast_to<Gold>(gold_container->get_node_or_null(NodePath(node_name_of(gold_id))));
    if (gold == nullptr) {
        return std::nullopt;
    }
    return gold;
}

// The score, the label text and GameSessionData's copy are kept equal.
void GoldManager::update_game_score(std::int32_t score) {
    game_score = score;
    if (gold_label != nullptr) {
        gold_label->set_text(String::num_int64(score));
    }
    if (game_session_data != nullptr) {
        game_session_data->set_game_score(score);
    }
}

std::int32_t GoldManager::get_game_score() const {
    return game_score;
}

bool GoldManager::is_serialisation_enabled_for_this_instance() const {
    return false;
}

std::unordered_set<flatice::GAME_MESSAGE_TYPE> GoldManager::get_observed_events() const {
    return {flatice::GAME_MESSAGE_TYPE_GOLD_SPAWNED, flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED,
            flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED};
}

void GoldManager::unsafe_process_network_event(IncomingMessage &&message) {
    queue_networking_event(std::move(message));
}

void GoldManager::process_network_events(double) {
    // The cap is tested before popping, so no message is taken off the queue once
    // MAX_MESSAGES_PER_FRAME have been applied this frame.
    for (int applied = 0; applied < MAX_MESSAGES_PER_FRAME && pop_network_event(); ++applied) {
        const flatice::GameMessage *message = get_next_network_event().get_message();
        const flatice::GAME_MESSAGE_TYPE type =
            message != nullptr ? message->message_type() : flatice::GAME_MESSAGE_TYPE_NONE;
        switch (type) {
            case flatice::GAME_MESSAGE_TYPE_GOLD_SPAWNED:
                process_gold_spawned_event(message->message_as_GOLD_SPAWNED());
                break;
            case flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED:
                process_gold_collected_event(message->message_as_GOLD_COLLECTED());
                break;
            case flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED:
                process_game_score_updated_event(message->message_as_GAME_SCORE_UPDATED());
                break;
            // Also reached by a null message, which was mapped to NONE above.
            default:
                SPDLOG_CRITICAL("Unhandled event type: {}", EnumUtil::to_string(type));
                break;
        }
    }
}

void GoldManager::process_gold_spawned_event(const flatice::GoldSpawned *event) {
    if (event == nullptr) {
        return;
    }
    // The position goes through create_gold, which applies the dedupe, bounds and cap checks.
    create_gold(event->gold_id(), game_events::GameEvent::deserialise_vector3(event->position()));
}

void GoldManager::process_gold_collected_event(const flatice::GoldCollected *event) {
    if (event == nullptr) {
        return;
    }
    // A peer's pick-up takes the local path, so this peer scores it too, unless the id was already
    // collected.
    on_gold_collected(event->gold_id());
}

void GoldManager::process_game_score_updated_event(const flatice::GameScoreUpdated *event) {
    // The score only rises through peers: with 30 held, a report of 25 is ignored and 40 is taken.
    if (event != nullptr && event->score() > game_score) {
        update_game_score(event->score());
    }
}

bool GoldManager::holds_or_collected(std::int64_t gold_id) const {
    // True for both a live jewel and one already picked up.
    return collected_gold_ids.contains(gold_id) || find_gold(gold_id).has_value();
}

void GoldManager::drop_jewel(std::int64_t gold_id, const Vector3 &position) {
    if (gold_container == nullptr || gold_scene.is_null()) {
        return;
    }
    Node *instance = gold_scene->instantiate();
    Gold *gold = Object::cast_to<Gold>(instance);
    if (gold == nullptr) {
        SPDLOG_ERROR("The root of {} is no Gold", Gold::SCENE_PATH);
        if (instance != nullptr) {
            memdelete(instance);
        }
        return;
    }
    // Named before it joins the container, so find_gold finds it under the decimal id;
    // holds_or_collected has already ruled out a sibling with that name.
    gold->set_name(node_name_of(gold_id));
    gold->set_id(gold_id);
    gold_container->add_child(gold);
    // Set after add_child so the position is resolved under the container's transform.
    gold->set_global_position(position);
}
