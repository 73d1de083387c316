#pragma once

#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <optional>

namespace godot {
class Node3D;
} // namespace godot

// What the in-game monitors ask about the lobby, the soldiers and the enemies, so that none of
// them searches the scene tree. It holds no game state: the game screen fills its one
// implementation with the objects that hold the answers. Main thread only, no lock.
class GameMessageBus {
public:
    virtual ~GameMessageBus() = default;

    [[nodiscard]] virtual std::int64_t get_lobby_owner_id() const = 0;
    [[nodiscard]] virtual bool is_lobby_owner() const = 0;
    // More than one player in the game.
    [[nodiscard]] virtual bool is_playing_online() const = 0;
    [[nodiscard]] virtual std::optional<godot::Node3D *> get_player_with_id(std::int64_t player_id) const = 0;
    // The soldier this peer drives; none when it has none.
    [[nodiscard]] virtual godot::Node3D *get_local_player() const = 0;
    // A soldier chosen uniformly; none when there is no soldier.
    [[nodiscard]] virtual godot::Node3D *get_random_player() const = 0;
    [[nodiscard]] virtual std::optional<godot::Node3D *>
    get_player_closest_to_point(const godot::Vector3 &point) const = 0;
    [[nodiscard]] virtual std::optional<godot::Node3D *> get_enemy_with_id(std::int64_t enemy_id) const = 0;
    // The nearest enemy that is still alive.
    [[nodiscard]] virtual std::optional<godot::Node3D *>
    get_enemy_closest_to_point(const godot::Vector3 &point) const = 0;

protected:
    GameMessageBus() = default;
    GameMessageBus(const GameMessageBus &) = default;
    GameMessageBus &operator=(const GameMessageBus &) = default;
};
