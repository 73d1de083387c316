#pragma once

#include "sync/events/sync_event.h"

class LobbyPlayer;

namespace sync_events {

// What the local user wants done to one player of the room (kick, ready, make owner, change
// character). The row is read only when the request is serialised, so the lobby updates the row
// first for the changes it shows at once and the wanted state goes out.
class PlayerStateChangeRequest : public SyncEvent {
public:
    // The row is not owned and must outlive the request.
    PlayerStateChangeRequest(const LobbyPlayer *lobby_player, flatsync::GameRoomPlayerRequestChange change);

    [[nodiscard]] std::string_view serialise(flatbuffers::FlatBufferBuilder &builder) const override;

private:
    const LobbyPlayer *lobby_player;
    flatsync::GameRoomPlayerRequestChange change;
};

} // namespace sync_events
