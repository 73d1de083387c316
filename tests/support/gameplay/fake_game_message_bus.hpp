#pragma once

#include "network_event_monitors/game_message_bus.h"

#include <godot_cpp/classes/node3d.hpp>

#include <cstdint>
#include <map>
#include <optional>

namespace test_support {

// A message bus whose answers a test sets directly: lobby facts, soldiers by id, enemies by id.
// The closest queries answer from the same maps (strictly nearer wins, ties keep the first in
// id order), so a test needs no registry or enemy monitor.
class FakeGameMessageBus : public GameMessageBus {
public:
    std::int64_t lobby_owner_id = 0;
    bool lobby_owner = true;
    bool playing_online = false;
    std::map<std::int64_t, godot::Node3D *> players;
    std::map<std::int64_t, godot::Node3D *> enemies;
    godot::Node3D *local_player = nullptr;
    // What get_random_player answers; the first player when unset.
    godot::Node3D *random_player = nullptr;
    mutable int random_player_queries = 0;

    [[nodiscard]] std::int64_t get_lobby_owner_id() const override { return lobby_owner_id; }
    [[nodiscard]] bool is_lobby_owner() const override { return lobby_owner; }
    [[nodiscard]] bool is_playing_online() const override { return playing_online; }

    [[nodiscard]] std::optional<godot::Node3D *> get_player_with_id(std::int64_t player_id) const override {
        return find(players, player_id);
    }
    [[nodiscard]] godot::Node3D *get_local_player() const override { return local_player; }
    [[nodiscard]] godot::Node3D *get_random_player() const override {
        ++random_player_queries;
        if (random_player != nullptr || players.empty()) {
            return random_player;
        }
        return players.begin()->second;
    }
    [[nodiscard]] std::optional<godot::Node3D *>
    get_player_closest_to_point(const godot::Vector3 &point) const override {
        return closest(players, point);
    }
    [[nodiscard]] std::optional<godot::Node3D *> get_enemy_with_id(std::int64_t enemy_id) const override {
        return find(enemies, enemy_id);
    }
    [[nodiscard]] std::optional<godot::Node3D *>
    get_enemy_closest_to_point(const godot::Vector3 &point) const override {
        return closest(enemies, point);
    }

private:
    static std::optional<godot::Node3D *> find(const std::map<std::int64_t, godot::Node3D *> &nodes, std::int64_t id) {
        const auto found = nodes.find(id);
        if (found == nodes.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    static std::optional<godot::Node3D *> closest(const std::map<std::int64_t, godot::Node3D *> &nodes,
                                                  const godot::Vector3 &point) {
        std::optional<godot::Node3D *> best;
        float best_distance = 0.0F;
        for (const auto &[id, node] : nodes) {
            const float distance = node->get_global_position().distance_to(point);
            if (!best || distance < best_distance) {
                best = node;
                best_distance = distance;
            }
        }
        return best;
    }
};

} // namespace test_support
