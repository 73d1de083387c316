#include "sync/events/join_game_room_request.h"

namespace sync_events {

JoinGameRoomRequest::JoinGameRoomRequest(bool create_room, const std::string &room_key)
    : create_new_room(create_room), game_room_key(room_key) {}

std::string_view JoinGameRoomRequest::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    // The server expects the key field also when it creates the room: an empty one then.
    const auto key = create_new_room ? builder.CreateString("", 0) : builder.CreateString(game_room_key);
    const auto member = flatsync::CreateJoinGameRoomRequest(builder, create_new_room, key);
    flatsync::SyncMessageBuilder root(builder);
    root.add_message_type(flatsync::SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM);
    root.add_message(member.Union());
    return to_string_view(builder, root);
}

} // namespace sync_events
