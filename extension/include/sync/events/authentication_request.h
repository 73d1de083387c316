/*
 * A sync request holding a username and level for serialise, which writes one finished SyncMessage
 * into the sender's cleared builder.
 */
#pragma once

#include "sync/events/sync_event.h"

#include <cstdint>
#include <string>

namespace sync_events {

class AuthenticationRequest : public SyncEvent {
public:
    AuthenticationRequest(std::string &&username, int level);

    [[nodiscard]] std::string_view serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::string username;
    std::int32_t level;
};

} // namespace sync_events
