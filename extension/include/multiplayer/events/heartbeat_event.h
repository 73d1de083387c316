#pragma once

#include "multiplayer/events/game_event.h"

#include <cstdint>

namespace game_events {

// A heartbeat stamped by one player's clock, or its echo.
class HeartbeatEvent : public GameEvent {
public:
    HeartbeatEvent(std::int64_t player_id, std::int64_t timestamp_ms);

    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::int64_t player_id;
    std::int64_t timestamp_ms;
};

} // namespace game_events
