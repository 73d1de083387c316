/*
 * Sends a start-game request as a tagged SyncMessage with an empty member table.
 */
#include "sync/events/start_game_request.h"

namespace sync_events {

std::string_view StartGameRequest::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_table_without_fields(builder, flatsync::SYNC_MESSAGE_TYPE_REQUEST_START_GAME);
}

} // namespace sync_events
