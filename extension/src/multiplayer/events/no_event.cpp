/*
 * An event with nothing to send: serialising yields a null, zero-length message.
 */
#include "multiplayer/events/no_event.h"

namespace game_events {

SerialisedMessage NoEvent::serialise(flatbuffers::FlatBufferBuilder &) const {
    return {nullptr, 0};
}

} // namespace game_events
