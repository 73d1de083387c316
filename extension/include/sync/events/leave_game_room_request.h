#pragma once

#include "sync/events/sync_event.h"

namespace sync_events {

// Says everything by its tag: the member is a table without fields.
class LeaveGameRoomRequest : public SyncEvent {
public:
    [[nodiscard]] std::string_view serialise(flatbuffers::FlatBufferBuilder &builder) const override;
};

} // namespace sync_events
