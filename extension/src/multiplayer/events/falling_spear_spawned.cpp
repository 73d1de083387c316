/*
 * Carries the ids of a new falling spear, the player who dropped it and the enemy it targets, and
 * writes them as one struct message.
 */
#include "multiplayer/events/falling_spear_spawned.h"

namespace game_events {

FallingSpearSpawned::FallingSpearSpawned(std::int64_t new_spear_id, std::int64_t dropping_player_id,
                                         std::int64_t target_enemy_id)
    : spear_id(new_spear_id), player_id(dropping_player_id), enemy_id(target_enemy_id) {}

SerialisedMessage FallingSpearSpawned::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_struct(builder, flatice::GAME_MESSAGE_TYPE_FALLING_SPEAR_SPAWNED,
                            flatice::FallingSpearSpawned(spear_id, player_id, enemy_id));
}

} // namespace game_events
