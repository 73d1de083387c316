/*
 * Shared serialisation tail for the requests: finishing the root message and viewing its bytes,
 * plus a helper for field-less messages.
 */
#include "sync/events/sync_event.h"

namespace sync_events {

std::string_view SyncEvent::to_string_view(flatbuffers::FlatBufferBuilder &builder,
                                           flatsync::SyncMessageBuilder &root) {
    builder.Finish(root.Finish());
    // The view points into the builder's buffer, so it is valid only until that builder is
    // cleared, reused or destroyed.
    return {reinterpret_cast<const char *>(builder.GetBufferPointer()), builder.GetSize()};
}

std::string_view SyncEvent::serialise_table_without_fields(flatbuffers::FlatBufferBuilder &builder,
                                                           flatsync::SYNC_MESSAGE_TYPE tag) {
    // The union still needs a member offset, so a table with no fields is written as the member.
    const flatbuffers::Offset<void> member(builder.EndTable(builder.StartTable()));
    flatsync::SyncMessageBuilder root(builder);
    root.add_message_type(tag);
    root.add_message(member);
    return to_string_view(builder, root);
}

} // namespace sync_events
