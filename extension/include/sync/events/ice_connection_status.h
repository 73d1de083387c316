#pragma once

#include "sync/events/sync_event.h"

#include <cstdint>

namespace sync_events {

// Reports whether the link to one peer came up.
class IceConnectionStatus : public SyncEvent {
public:
    IceConnectionStatus(std::int64_t player_id, bool connected, std::int64_t stream_id);

    [[nodiscard]] std::string_view serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::int64_t player_id;
    bool connected;
    // The ICE request id of the link's set-up.
    std::int64_t stream_id;
};

} // namespace sync_events
