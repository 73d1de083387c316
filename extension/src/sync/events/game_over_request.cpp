/*
 * Serialises a final score as a game-over request: the score becomes a fixed struct, stored as the
 * union member of a SyncMessage root with the matching tag.
 */
#include "sync/events/game_over_request.h"

namespace sync_events {

GameOverRequest::GameOverRequest(int final_score) : score(final_score) {}

std::string_view GameOverRequest::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    const auto member = builder.CreateStruct(flatsync::GameOverRequest(score));
    flatsync::SyncMessageBuilder root(builder);
    root.add_message_type(flatsync::SYNC_MESSAGE_TYPE_REQUEST_GAME_OVER);
    root.add_message(member.Union());
    return to_string_view(builder, root);
}

} // namespace sync_events
