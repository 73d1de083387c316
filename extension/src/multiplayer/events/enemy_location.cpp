#include "multiplayer/events/enemy_location.h"

namespace game_events {

// Only the id comes from the constructor; the other fields are set only through the setters.
EnemyLocation::EnemyLocation(std::int64_t enemy_id) : id(enemy_id) {}

// Each setter returns the object, so a location can be built in one chained expression. The
// getters are what EnemyLocationsEvent reads when it packs the records.
EnemyLocation &EnemyLocation::set_type(std::uint32_t enemy_type) {
    type = enemy_type;
    return *this;
}

EnemyLocation &EnemyLocation::set_is_alive(bool enemy_alive) {
    alive = enemy_alive;
    return *this;
}

EnemyLocation &EnemyLocation::set_target_player_id(std::int64_t player_id) {
    target_player_id = player_id;
    return *this;
}

EnemyLocation &EnemyLocation::set_position(const godot::Vector3 &new_position) {
    position = new_position;
    return *this;
}

std::int64_t EnemyLocation::get_id() const {
    return id;
}

std::uint32_t EnemyLocation::get_type() const {
    return type;
}

bool EnemyLocation::is_alive() const {
    return alive;
}

std::int64_t EnemyLocation::get_target_player_id() const {
    return target_player_id;
}

const godot::Vector3 &EnemyLocation::get_position() const {
    return position;
}

} // namespace game_events
