#pragma once

#include "multiplayer/events/game_event.h"

#include <cstdint>

namespace game_events {

// A jewel picked up on this peer.
class GoldCollected : public GameEvent {
public:
    explicit GoldCollected(std::int64_t gold_id);

    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::int64_t gold_id;
};

} // namespace game_events
