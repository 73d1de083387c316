/*
 * Carries a new gold drop's id and position. The position is converted to the schema's vector
 * struct before being written as one gold-spawned message.
 */
#include "multiplayer/events/gold_spawned.h"

namespace game_events {

GoldSpawned::GoldSpawned(std::int64_t new_gold_id, const godot::Vector3 &drop_position)
    : gold_id(new_gold_id), position(drop_position) {}

SerialisedMessage GoldSpawned::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_struct(builder, flatice::GAME_MESSAGE_TYPE_GOLD_SPAWNED,
                            flatice::GoldSpawned(gold_id, serialise_vector3(position)));
}

} // namespace game_events
