#pragma once

#include "sync/events/sync_event.h"

#include <cstdint>

namespace sync_events {

// The lobby owner's final score.
class GameOverRequest : public SyncEvent {
public:
    explicit GameOverRequest(int score);

    [[nodiscard]] std::string_view serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::int32_t score;
};

} // namespace sync_events
