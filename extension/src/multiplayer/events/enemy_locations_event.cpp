/*
 * Takes ownership of a list of enemy locations and writes them as one enemy-locations message.
 * Each location is converted to a fixed-layout struct. The structs are written as a vector,
 * wrapped in a table, and that table becomes the root message's member.
 */
#include "multiplayer/events/enemy_locations_event.h"

#include <utility>

namespace game_events {

EnemyLocationsEvent::EnemyLocationsEvent(std::vector<EnemyLocation> &&enemies) : locations(std::move(enemies)) {}

SerialisedMessage EnemyLocationsEvent::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    std::vector<flatice::EnemyLocation> records;
    records.reserve(locations.size());
    for (const EnemyLocation &enemy : locations) {
        // The generated struct writes its padding bytes as zero.
        records.emplace_back(enemy.get_id(), enemy.get_type(), enemy.is_alive(), enemy.get_target_player_id(),
                             serialise_vector3(enemy.get_position()));
    }
    // FlatBuffers requires nested objects to be finished before the table that refers to them, so
    // the vector comes first. An empty list gives an empty vector.
    const auto vector = builder.CreateVectorOfStructs(records.data(), records.size());
    const auto member = flatice::CreateEnemyLocations(builder, vector);
    return serialise_member(builder, flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS, member.Union());
}

} // namespace game_events
