/*
 * Sends a requested change to a lobby player's state, copying the row's id, name, level, owner
 * flag, character and ready flag into a LobbyPlayer table paired with the change kind.
 */
#include "sync/events/player_state_change_request.h"

#include "screen_ui/lobby_screen/lobby_player.h"
#include "util/gd_string_util.h"

#include <cstdint>

namespace sync_events {

// Only the pointer is kept: the row must still exist when serialise runs, and its values are read
// then, not at construction.
PlayerStateChangeRequest::PlayerStateChangeRequest(const LobbyPlayer *row,
                                                   flatsync::GameRoomPlayerRequestChange wanted_change)
    : lobby_player(row), change(wanted_change) {}

std::string_view PlayerStateChangeRequest::serialise(flatbuffers::FlatBufferBuilder &builder) const {
    // The name string is built before the player table, since no string may be created while a
    // table is under construction.
    const auto name = builder.CreateString(GDStringUtil::to_string(lobby_player->get_player_name()));
    const std::int64_t player_id = lobby_player->get_player_id();
    const std::int32_t level = lobby_player->get_level();
    const bool is_lobby_owner = lobby_player->is_lobby_owner();
    const std::int32_t character_id = lobby_player->get_character_id();
    const bool is_ready = lobby_player->is_ready();
    const auto player =
        flatsync::CreateLobbyPlayer(builder, player_id, name, level, is_lobby_owner, character_id, is_ready);
    const auto member = flatsync::CreateGameRoomPlayerStateChangeRequest(builder, player, change);
    flatsync::SyncMessageBuilder root(builder);
    root.add_message_type(flatsync::SYNC_MESSAGE_TYPE_REQUEST_GAME_ROOM_PLAYER_CHANGE);
    root.add_message(member.Union());
    return to_string_view(builder, root);
}

} // namespace sync_events
