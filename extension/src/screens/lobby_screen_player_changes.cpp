// The lobby's handling of the server's reports of a room member's changed state.
#include "screens/lobby_screen.h"

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_game_room_player_changed(const flatsync::GameRoomPlayerStateChangedResponse * /*change*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_player_joined(const flatsync::LobbyPlayer * /*player*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_player_leave(const flatsync::LobbyPlayer * /*player*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_make_owner_success(const flatsync::LobbyPlayer * /*player*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_make_owner_failed(const flatsync::LobbyPlayer * /*player*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_character_changed_success(const flatsync::LobbyPlayer * /*player*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_character_changed_failed(const flatsync::LobbyPlayer * /*player*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_ready_success(const flatsync::LobbyPlayer * /*player*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_ready_failed(const flatsync::LobbyPlayer * /*player*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_kick_success(const flatsync::LobbyPlayer * /*player*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_kick_failed(const flatsync::LobbyPlayer * /*player*/) {
    return nullptr;
}
