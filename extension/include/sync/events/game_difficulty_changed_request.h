/*
 * A sync request holding a game difficulty for serialise, which writes one finished SyncMessage
 * into the sender's cleared builder.
 */
#pragma once

#include "sync/events/sync_event.h"

#include <cstdint>

namespace sync_events {

class GameDifficultyChangedRequest : public SyncEvent {
public:
    explicit GameDifficultyChangedRequest(int difficulty);

    [[nodiscard]] std::string_view serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::int32_t difficulty;
};

} // namespace sync_events
