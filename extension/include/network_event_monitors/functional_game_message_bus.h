#pragma once

#include "network_event_monitors/game_message_bus.h"

#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <functional>
#include <optional>

namespace godot {
class Node3D;
} // namespace godot

class EnemyManager;
class FallingSpearsManager;
class GameSessionData;
class GoldManager;
class HeartbeatManager;
class RomanSoldierManager;

// The game message bus the game screen fills: each query goes to the object registered as its
// source and its answer comes back unchanged. A query whose source was never registered throws
// std::bad_function_call; the game screen registers every source before any monitor asks.
// Main thread only, no lock. It owns its function objects, never the sources.
class FunctionalGameMessageBus : public GameMessageBus {
public:
    FunctionalGameMessageBus() = default;
    ~FunctionalGameMessageBus() override = default;

    FunctionalGameMessageBus(const FunctionalGameMessageBus &) = delete;
    FunctionalGameMessageBus &operator=(const FunctionalGameMessageBus &) = delete;

    [[nodiscard]] std::int64_t get_lobby_owner_id() const override;
    [[nodiscard]] bool is_lobby_owner() const override;
    [[nodiscard]] bool is_playing_online() const override;
    [[nodiscard]] std::optional<godot::Node3D *> get_player_with_id(std::int64_t player_id) const override;
    [[nodiscard]] godot::Node3D *get_local_player() const override;
    [[nodiscard]] godot::Node3D *get_random_player() const override;
    [[nodiscard]] std::optional<godot::Node3D *>
    get_player_closest_to_point(const godot::Vector3 &point) const override;
    [[nodiscard]] std::optional<godot::Node3D *> get_enemy_with_id(std::int64_t enemy_id) const override;
    [[nodiscard]] std::optional<godot::Node3D *> get_enemy_closest_to_point(const godot::Vector3 &point) const override;

    // Each source answers its queries from now on, replacing an earlier source of its kind; the
    // monitors are handed this bus. A source must outlive every query.
    FunctionalGameMessageBus *register_source(const GameSessionData *session);
    FunctionalGameMessageBus *register_source(RomanSoldierManager *soldiers);
    FunctionalGameMessageBus *register_source(EnemyManager *enemies);
    FunctionalGameMessageBus *register_source(GoldManager *gold);
    FunctionalGameMessageBus *register_source(FallingSpearsManager *spears);
    FunctionalGameMessageBus *register_source(HeartbeatManager *heartbeat);

private:
    using NodeById = std::function<std::optional<godot::Node3D *>(std::int64_t)>;
    using NodeNearPoint = std::function<std::optional<godot::Node3D *>(const godot::Vector3 &)>;

    std::function<std::int64_t()> lobby_owner_id_query;
    std::function<bool()> lobby_owner_query;
    std::function<bool()> playing_online_query;
    NodeById player_with_id_query;
    std::function<godot::Node3D *()> local_player_query;
    std::function<godot::Node3D *()> random_player_query;
    NodeNearPoint player_closest_to_point_query;
    NodeById enemy_with_id_query;
    NodeNearPoint enemy_closest_to_point_query;
};
