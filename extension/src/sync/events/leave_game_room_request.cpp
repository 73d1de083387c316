/*
 * Asks to leave the current game room with a tagged SyncMessage whose member table has no fields.
 */
#include "sync/events/leave_game_room_request.h"

namespace sync_events {

std::string_view LeaveGameRoomRequest::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_table_without_fields(builder, flatsync::SYNC_MESSAGE_TYPE_REQUEST_LEAVE_ROOM);
}

} // namespace sync_events
