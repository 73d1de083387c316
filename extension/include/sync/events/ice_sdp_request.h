#pragma once

#include "sync/events/sync_event.h"

#include <cstdint>
#include <string>

namespace sync_events {

// Reports the end of candidate gathering for the link to one peer, with the local SDP
// description when it succeeded.
class IceSDPRequest : public SyncEvent {
public:
    IceSDPRequest(bool success, std::string &&sdp, std::int64_t player_id, std::int64_t ice_request_id);
    // A stream that could not be opened: the description stays empty.
    IceSDPRequest(bool success, std::int64_t player_id, std::int64_t ice_request_id);

    [[nodiscard]] std::string_view serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    bool success;
    std::string sdp;
    std::int64_t player_id;
    std::int64_t ice_request_id;
};

} // namespace sync_events
