#pragma once

#include <schemas/sync_message_generated.h>

#include <string_view>

namespace sync_events {

// One request to the sync server. The sender hands it a cleared builder; the request writes
// one finished SyncMessage buffer into it and keeps no state afterwards.
class SyncEvent {
public:
    virtual ~SyncEvent() = default;

    // A view of the finished buffer, valid until the builder is next changed or cleared.
    [[nodiscard]] virtual std::string_view serialise(flatbuffers::FlatBufferBuilder &builder) const = 0;

protected:
    SyncEvent() = default;
    SyncEvent(const SyncEvent &) = default;
    SyncEvent &operator=(const SyncEvent &) = default;
    SyncEvent(SyncEvent &&) = default;
    SyncEvent &operator=(SyncEvent &&) = default;

    // Ends the root table and finishes the buffer: no file identifier, no size prefix.
    static std::string_view to_string_view(flatbuffers::FlatBufferBuilder &builder, flatsync::SyncMessageBuilder &root);

    // The whole message of a request whose member is a table without fields.
    static std::string_view serialise_table_without_fields(flatbuffers::FlatBufferBuilder &builder,
                                                           flatsync::SYNC_MESSAGE_TYPE tag);
};

} // namespace sync_events
