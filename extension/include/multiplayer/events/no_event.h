#pragma once

#include "multiplayer/events/game_event.h"

namespace game_events {

// Nothing to send: serialises to no buffer at all, and the sender drops it.
class NoEvent : public GameEvent {
public:
    // (null, 0); the builder stays untouched.
    [[nodiscard]] SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override;
};

} // namespace game_events
