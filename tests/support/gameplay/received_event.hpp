#pragma once

#include "multiplayer/events/game_event.h"
#include "multiplayer/events/incoming_message.h"

#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace test_support {

// An event as a peer would have sent it, received and verified as the coordinator hands it to
// an observer.
inline IncomingMessage received_event(std::int64_t sender, const game_events::GameEvent &event) {
    flatbuffers::FlatBufferBuilder builder;
    const game_events::SerialisedMessage bytes = event.serialise(builder);
    IncomingMessage message(sender, 1, std::string_view(reinterpret_cast<const char *>(bytes.first), bytes.second));
    EXPECT_TRUE(message.deserialise()) << "the event does not verify";
    return message;
}

// Received bytes that never passed verification: no message, so no kind.
inline IncomingMessage unverified_message(std::int64_t sender) {
    return IncomingMessage(sender, 1, std::string_view("\x01\x02\x03", 3));
}

} // namespace test_support
