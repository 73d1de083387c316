/*
 * Carries a dead enemy's id and writes it as an enemy-died struct message into the supplied
 * builder.
 */
#include "multiplayer/events/enemy_died.h"

namespace game_events {

EnemyDied::EnemyDied(std::int64_t dead_enemy_id) : enemy_id(dead_enemy_id) {}

SerialisedMessage EnemyDied::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_struct(builder, flatice::GAME_MESSAGE_TYPE_ENEMY_DIED, flatice::EnemyDied(enemy_id));
}

} // namespace game_events
