/*
 * Reports whether the ICE link to one peer is up, as a fixed struct holding the peer's player id,
 * the link state and the request id (kept as stream_id), wrapped in a tagged SyncMessage.
 */
#include "sync/events/ice_connection_status.h"

namespace sync_events {

IceConnectionStatus::IceConnectionStatus(std::int64_t peer_player_id, bool link_up, std::int64_t request_id)
    : player_id(peer_player_id), connected(link_up), stream_id(request_id) {}

std::string_view IceConnectionStatus::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    // The generated struct writes its padding bytes as zero.
    const auto member = builder.CreateStruct(flatsync::IceConnectionStatusRequest(player_id, connected, stream_id));
    flatsync::SyncMessageBuilder root(builder);
    root.add_message_type(flatsync::SYNC_MESSAGE_TYPE_REQUEST_ICE_CONNECTION_STATUS);
    root.add_message(member.Union());
    return to_string_view(builder, root);
}

} // namespace sync_events
