/*
 * Holds a player's username and level and writes them into a FlatBuffers SyncMessage as an
 * authenticate-player request, with the union type tag set to match the member.
 */
#include "sync/events/authentication_request.h"

#include <utility>

namespace sync_events {

AuthenticationRequest::AuthenticationRequest(std::string &&player_username, int player_level)
    : username(std::move(player_username)), level(player_level) {}

std::string_view AuthenticationRequest::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    // The string is created before any table is started, since FlatBuffers needs nested objects
    // built first.
    const auto name = builder.CreateString(username);
    const auto member = flatsync::CreateAuthenticatePlayerRequest(builder, name, level);
    flatsync::SyncMessageBuilder root(builder);
    root.add_message_type(flatsync::SYNC_MESSAGE_TYPE_REQUEST_AUTHENTICATE_PLAYER);
    root.add_message(member.Union());
    return to_string_view(builder, root);
}

} // namespace sync_events
