/*
 * A sync request holding one chat message's text for serialise, which writes one finished
 * SyncMessage into the given builder.
 */
#pragma once

#include "sync/events/sync_event.h"

#include <string>

namespace sync_events {

class ChatMessageRequest : public SyncEvent {
public:
    explicit ChatMessageRequest(std::string message);

    [[nodiscard]] std::string_view serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    std::string message;
};

} // namespace sync_events
