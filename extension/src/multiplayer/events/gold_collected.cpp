/*
 * Carries the id of a gold pickup that was collected and writes it as one gold-collected struct
 * message.
 */
#include "multiplayer/events/gold_collected.h"

namespace game_events {

GoldCollected::GoldCollected(std::int64_t collected_gold_id) : gold_id(collected_gold_id) {}

SerialisedMessage GoldCollected::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_struct(builder, flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED, flatice::GoldCollected(gold_id));
}

} // namespace game_events
