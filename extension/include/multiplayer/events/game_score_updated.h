#pragma once

#include "multiplayer/events/game_event.h"

#include <cstdint>

namespace game_events {

// The players' common score after a pick-up.
class GameScoreUpdated : public GameEvent {
public:
    explicit GameScoreUpdated(std::int32_t score);

    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::int32_t score;
};

} // namespace game_events
