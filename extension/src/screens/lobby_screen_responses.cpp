// The lobby's handling of the server's room snapshots, chat, difficulty, move to the game and errors.
#include "screens/lobby_screen.h"

#include "screen_ui/lobby_screen/lobby_player.h"

#include <string>

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_game_room_snapshot(const flatsync::GameRoomSnapshotResponse * /*snapshot*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_chat_message_received(const flatsync::ChatMessageResponse * /*chat*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_difficulty_changed(const flatsync::DifficultyChangedResponse * /*difficulty_changed*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_move_to_game_screen(const flatsync::MoveToGameScreenResponse * /*move*/) {
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_error_request(const flatsync::ResponseError * /*error*/) {
    return nullptr;
}

LobbyPlayer *LobbyScreen::populate_lobby_player(const flatsync::LobbyPlayer * /*player*/, LobbyPlayer *row) const {
    return row;
}

std::string LobbyScreen::get_error_message(flatsync::Validator /*validator*/) {
    return {};
}
