#pragma once

#include "sync/events/sync_event.h"

#include <string>

namespace sync_events {

// Asks for a new room, or to join the room with the given key.
class JoinGameRoomRequest : public SyncEvent {
public:
    // The key is not read when create_new_room is set.
    JoinGameRoomRequest(bool create_new_room, const std::string &game_room_key);

    [[nodiscard]] std::string_view serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    bool create_new_room;
    std::string game_room_key;
};

} // namespace sync_events
