#pragma once

#include "multiplayer/events/game_event.h"

#include <cstdint>

namespace game_events {

// A player that stopped answering heartbeats.
class HeartbeatPlayerDisconnected : public GameEvent {
public:
    explicit HeartbeatPlayerDisconnected(std::int64_t player_id);

    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::int64_t player_id;
};

} // namespace game_events
