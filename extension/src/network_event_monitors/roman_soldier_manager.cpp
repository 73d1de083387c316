/*
 * Creates RomanSoldier nodes from a scene loaded once at construction, keeps them in `soldiers`
 * keyed by player id, and answers lookups over them: by id, at random, nearest to a point, and the
 * local one. `local_player` points at the soldier created with is_local set, and it is cleared
 * when that soldier is removed. create_roman_soldier and remove_player change the map under
 * soldiers_mutex. Incoming network events are routed, under the same lock, to the soldier whose id
 * the message carries.
 */
#include "network_event_monitors/roman_soldier_manager.h"

#include "assets/characters/roman_soldier.h"
#include "util/random_util.h"

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <spdlog/spdlog.h>

#include <iterator>
#include <utility>

using namespace godot;

RomanSoldierManager::RomanSoldierManager()
    : roman_soldier_scene(
          ResourceLoader::get_singleton()->load(RomanSoldier::SCENE_PATH, "", ResourceLoader::CACHE_MODE_REUSE)) {}

RomanSoldierManager::~RomanSoldierManager() = default;

RomanSoldier *RomanSoldierManager::create_roman_soldier(std::int64_t player_id, bool is_local) {
    if (roman_soldier_scene.is_null()) {
        SPDLOG_ERROR("No soldier scene at {}", RomanSoldier::SCENE_PATH);
        return nullptr;
    }
    // The root is checked with a cast; a root of any other node type is freed here so it is not
    // leaked.
    Node *root = roman_soldier_scene->instantiate();
    auto *soldier = Object::cast_to<RomanSoldier>(root);
    if (soldier == nullptr) {
        SPDLOG_ERROR("The root of {} is no RomanSoldier", RomanSoldier::SCENE_PATH);
        if (root != nullptr) {
            memdelete(root);
        }
        return nullptr;
    }
    soldier->set_player_id(player_id)->set_is_local_authority(is_local);
    {
        const std::lock_guard lock(soldiers_mutex);
        // try_emplace keeps an existing entry, so a second soldier made for an id already present
        // is still returned and configured, but the map keeps the first one.
        soldiers.try_emplace(player_id, soldier);
    }
    if (is_local) {
        local_player = soldier;
    }
    return soldier;
}

RomanSoldierManager *RomanSoldierManager::set_game_message_bus(GameMessageBus *bus) {
    game_message_bus = bus;
    return this;
}

std::optional<Node3D *> RomanSoldierManager::get_player_from_id(std::int64_t player_id) const {
    const auto found = soldiers.find(player_id);
    if (found == soldiers.end()) {
        return std::nullopt;
    }
    return found->second;
}

RomanSoldier *RomanSoldierManager::get_random_player() const {
    if (soldiers.empty()) {
        return nullptr;
    }
    const auto count = static_cast<std::uint32_t>(soldiers.size());
    // The index is drawn from 0 to count - 1 as passed to randui_range, so with one soldier the
    // range is 0..0; the entry is then reached by stepping from begin().
    const std::uint32_t index = RandomUtil::get_instance().randui_range(0, count - 1);
    return std::next(soldiers.begin(), index)->second;
}

std::optional<Node3D *> RomanSoldierManager::get_player_closest_to_point(const Vector3 &point) const {
    std::optional<Node3D *> closest;
    float closest_distance = 0.0F;
    for (const auto &[id, soldier] : soldiers) {
        const float distance = soldier->get_global_position().distance_to(point);
        // The first soldier seeds the result because closest is still empty; after that only a
        // strictly smaller distance replaces it. For distances 5, 3, 3 the second soldier wins,
        // and no soldiers gives nullopt.
        if (!closest.has_value() || distance < closest_distance) {
            closest = soldier;
            closest_distance = distance;
        }
    }
    return closest;
}

RomanSoldier *RomanSoldierManager::get_local_player() const {
    return local_player;
}

std::int64_t RomanSoldierManager::get_local_player_id() const {
    // 0 stands for no local soldier.
    return local_player != nullptr ? local_player->get_player_id() : 0;
}

bool RomanSoldierManager::remove_player(std::int64_t player_id) {
    RomanSoldier *soldier = nullptr;
    {
        const std::lock_guard lock(soldiers_mutex);
        const auto found = soldiers.find(player_id);
        if (found == soldiers.end()) {
            return false;
        }
        soldier = found->second;
        soldiers.erase(found);
    }
    // The local pointer must not outlive the soldier.
    if (soldier == local_player) {
        local_player = nullptr;
    }
    // The deletion runs only after the map entry and the local pointer are gone, so no lookup can
    // return the node while it waits to be freed.
    soldier->queue_free();
    return true;
}

std::unordered_set<flatice::GAME_MESSAGE_TYPE> RomanSoldierManager::get_observed_events() const {
    return {flatice::GAME_MESSAGE_TYPE_PLAYER_ACTIONED};
}

void RomanSoldierManager::unsafe_process_network_event(IncomingMessage &&message) {
    const std::lock_guard lock(soldiers_mutex);
    const auto found = soldiers.find(message.get_player_id());
    // A message for an id with no soldier is dropped, and the lock stays held while the soldier
    // handles the message.
    if (found != soldiers.end()) {
        found->second->unsafe_process_network_event(std::move(message));
    }
}
