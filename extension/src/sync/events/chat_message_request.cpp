/*
 * Holds one chat line and writes it into a FlatBuffers SyncMessage as a chat message request.
 */
#include "sync/events/chat_message_request.h"

#include <utility>

namespace sync_events {

ChatMessageRequest::ChatMessageRequest(std::string line) : message(std::move(line)) {}

std::string_view ChatMessageRequest::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    const auto text = builder.CreateString(message);
    // The request table is built by hand using the generated field offset, and its end offset is
    // kept as Offset<void> so it can go straight into the union field.
    const flatbuffers::uoffset_t start = builder.StartTable();
    builder.AddOffset(flatsync::ChatMessageRequest::VT_MESSAGE, text);
    const flatbuffers::Offset<void> member(builder.EndTable(start));
    flatsync::SyncMessageBuilder root(builder);
    root.add_message_type(flatsync::SYNC_MESSAGE_TYPE_REQUEST_CHAT_MESSAGE);
    root.add_message(member);
    return to_string_view(builder, root);
}

} // namespace sync_events
