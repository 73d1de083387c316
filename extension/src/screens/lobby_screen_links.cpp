// The lobby's share of setting up the peer links (ICE) of a player joining the room.
#include "screens/lobby_screen.h"

bool LobbyScreen::create_nat_stream(std::int64_t /*player_id*/, std::int64_t /*ice_request_id*/) {
    return false;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_player_is_about_to_join(const flatsync::PlayerIsAboutToJoinResponse * /*about_to_join*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_ice_player_failed_to_join_game_room(
    const flatsync::IcePlayerFailedToJoinGameRoomResponse * /*failed_join*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_create_ice_streams(const flatsync::CreateICEStreamsResponse * /*streams*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_connect_ice_players(const flatsync::IceConnectPlayersResponse * /*connect_players*/) {
    return nullptr;
}

void LobbyScreen::ice_candidate_gathering_complete(std::int64_t /*player_id*/, std::int64_t /*ice_request_id*/,
                                                   bool /*success*/) {}

void LobbyScreen::ice_candidate_state_changed(std::int64_t /*player_id*/, std::int64_t /*ice_request_id*/,
                                              ICEConnectionState /*state*/) {}

void LobbyScreen::gd_ice_candidate_gathering_complete(std::int64_t /*player_id*/, std::int64_t /*ice_request_id*/,
                                                      bool /*success*/) {}

void LobbyScreen::gd_ice_candidate_state_changed(std::int64_t /*player_id*/, std::int64_t /*ice_request_id*/,
                                                 std::int32_t /*state*/) {}
