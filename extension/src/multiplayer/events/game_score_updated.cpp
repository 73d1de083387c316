/*
 * Carries the new game score and writes it as one score-updated struct message into the supplied
 * builder.
 */
#include "multiplayer/events/game_score_updated.h"

namespace game_events {

GameScoreUpdated::GameScoreUpdated(std::int32_t new_score) : score(new_score) {}

SerialisedMessage GameScoreUpdated::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_struct(builder, flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED, flatice::GameScoreUpdated(score));
}

} // namespace game_events
