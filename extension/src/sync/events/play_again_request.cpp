/*
 * Sends a play-again request as a tagged SyncMessage with an empty member table.
 */
#include "sync/events/play_again_request.h"

namespace sync_events {

std::string_view PlayAgainRequest::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    return serialise_table_without_fields(builder, flatsync::SYNC_MESSAGE_TYPE_REQUEST_PLAY_AGAIN);
}

} // namespace sync_events
