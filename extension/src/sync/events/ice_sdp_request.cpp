/*
 * Carries the outcome of local ICE gathering for one peer (success flag, SDP text, peer id,
 * request id) as nested flatbuffer tables under a tagged SyncMessage.
 */
#include "sync/events/ice_sdp_request.h"

#include <utility>

namespace sync_events {

IceSDPRequest::IceSDPRequest(bool gathering_succeeded, std::string &&local_sdp, std::int64_t peer_player_id,
                             std::int64_t request_id)
    : success(gathering_succeeded), sdp(std::move(local_sdp)), player_id(peer_player_id), ice_request_id(request_id) {}

// For a gathering with no SDP to report; an empty string is sent.
IceSDPRequest::IceSDPRequest(bool gathering_succeeded, std::int64_t peer_player_id, std::int64_t request_id)
    : IceSDPRequest(gathering_succeeded, std::string(), peer_player_id, request_id) {}

std::string_view IceSDPRequest::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    // Innermost first: flatbuffers cannot create a string or table while another table is being
    // built.
    const auto description = builder.CreateString(sdp);
    const auto stream = flatsync::CreateIceStream(builder, player_id, description);
    const auto member = flatsync::CreateIceSdpRequest(builder, success, stream, ice_request_id);
    flatsync::SyncMessageBuilder root(builder);
    root.add_message_type(flatsync::SYNC_MESSAGE_TYPE_REQUEST_ICE_SDP_STRING);
    root.add_message(member.Union());
    return to_string_view(builder, root);
}

} // namespace sync_events
