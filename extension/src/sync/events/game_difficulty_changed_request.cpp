/*
 * Turns a chosen difficulty into a finished sync message: the value becomes a fixed struct, stored
 * as the union member of a SyncMessage root tagged as a difficulty-change request.
 */
#include "sync/events/game_difficulty_changed_request.h"

namespace sync_events {

GameDifficultyChangedRequest::GameDifficultyChangedRequest(int chosen_difficulty) : difficulty(chosen_difficulty) {}

std::string_view GameDifficultyChangedRequest::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    const auto member = builder.CreateStruct(flatsync::DifficultyChangedRequest(difficulty));
    flatsync::SyncMessageBuilder root(builder);
    root.add_message_type(flatsync::SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED);
    root.add_message(member.Union());
    return to_string_view(builder, root);
}

} // namespace sync_events
