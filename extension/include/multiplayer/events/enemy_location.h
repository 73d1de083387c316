#pragma once

#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>

namespace game_events {

// One enemy of the lobby owner's enemy list. Starts with everything but the id zero; the
// setters chain.
class EnemyLocation {
public:
    explicit EnemyLocation(std::int64_t id);

    // 0 balloctopus, 1 shadow bat, 2 troll.
    EnemyLocation &set_type(std::uint32_t enemy_type);
    EnemyLocation &set_is_alive(bool enemy_alive);
    // 0 when it chases nobody.
    EnemyLocation &set_target_player_id(std::int64_t player_id);
    EnemyLocation &set_position(const godot::Vector3 &new_position);

    [[nodiscard]] std::int64_t get_id() const;
    [[nodiscard]] std::uint32_t get_type() const;
    [[nodiscard]] bool is_alive() const;
    [[nodiscard]] std::int64_t get_target_player_id() const;
    [[nodiscard]] const godot::Vector3 &get_position() const;

private:
    std::int64_t id;
    std::uint32_t type = 0;
    bool alive = false;
    std::int64_t target_player_id = 0;
    godot::Vector3 position;
};

} // namespace game_events
