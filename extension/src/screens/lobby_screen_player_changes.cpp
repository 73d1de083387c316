// The lobby's handling of the server's reports of a room member's changed state.
#include "screens/lobby_screen.h"

#include "lobby_server_records.h"

#include "autoload/network_traversal_manager.h"
#include "screen_ui/lobby_screen/lobby_chat_interface.h"
#include "screen_ui/lobby_screen/lobby_player.h"
#include "screen_ui/lobby_screen/lobby_players_list.h"
#include "screens/mic_toggle.h"
#include "sync/game_room.h"
#include "util/enum_util.h"
#include "util/gd_colours.h"
#include "util/gd_string_util.h"
#include "voice_chat/voice_chat.h"

#include <fmt/format.h>
#include <godot_cpp/classes/option_button.hpp>
#include <spdlog/spdlog.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

using namespace godot;
using lobby_records::character_of;
using lobby_records::text_of;

// Dispatches each kind of state change to its own handler. Every handler below returns nullptr, so
// none of these reports makes a reply to the server.
std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_game_room_player_changed(const flatsync::GameRoomPlayerStateChangedResponse *change) {
    // Every case reads the player's record: without it there is nothing to apply.
    if (change == nullptr || change->player() == nullptr) {
        SPDLOG_WARN("Dropping a player state change without its player");
        return nullptr;
    }
    const flatsync::LobbyPlayer *player = change->player();
    switch (change->state()) {
        case flatsync::GameRoomPlayerState_PlayerJoined:
            return process_player_joined(player);
        case flatsync::GameRoomPlayerState_PlayerLeave:
            return process_player_leave(player);
        case flatsync::GameRoomPlayerState_Owner:
            return process_make_owner_success(player);
        case flatsync::GameRoomPlayerState_OwnerFailed:
            return process_make_owner_failed(player);
        case flatsync::GameRoomPlayerState_CharacterChanged:
            return process_character_changed_success(player);
        case flatsync::GameRoomPlayerState_CharacterChangedFailed:
            return process_character_changed_failed(player);
        case flatsync::GameRoomPlayerState_Ready:
            return process_ready_success(player);
        case flatsync::GameRoomPlayerState_ReadyFailed:
            return process_ready_failed(player);
        case flatsync::GameRoomPlayerState_Kick:
            return process_kick_success(player);
        case flatsync::GameRoomPlayerState_KickFailed:
            return process_kick_failed(player);
        // A state with no branch is logged by name and dropped.
        default:
            SPDLOG_ERROR("Unhandled case for GameRoomPlayerState. Missing branch: {}",
                         EnumUtil::to_string(change->state()));
            return nullptr;
    }
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_player_joined(const flatsync::LobbyPlayer *player) {
    const std::int64_t id = player->player_id();
    const std::string player_name = text_of(player->username());
    const bool local = id == local_player_id;
    // The cap applies only to ids without a row. A known id is refreshed in place even in a full
    // room, and an unknown one is refused once MAX_PLAYERS rows are shown.
    if (!lobby_players_list->has_lobby_player(id) &&
        static_cast<std::size_t>(lobby_players_list->get_player_count()) >= game_room::MAX_PLAYERS) {
        SPDLOG_WARN("Ignoring player {} ({}) joining: the room already shows {} players, as many as a room holds", id,
                    player_name, game_room::MAX_PLAYERS);
        // The join has ended all the same: it must not keep the start button disabled.
        pending_ice_joins.erase(id);
        enable_start_button_if_applicable();
        return nullptr;
    }
    // Resets the row to not ready. Kick and make-owner buttons appear only on other players' rows
    // while the local player owns the lobby. The ready button starts disabled on every row;
    // process_ready_success enables it on the local row.
    lobby_players_list->get_or_create_lobby_player(id)
        ->set_player_id(id)
        ->set_player_name(GDStringUtil::to_string(player_name))
        ->set_player_level(player->level())
        ->set_local_authority(local)
        ->enable_kick_button(!local && lobby_owner)
        ->enable_ready_button(false)
        ->enable_make_owner_button(!local && lobby_owner)
        ->set_is_lobby_owner(player->is_lobby_owner())
        ->set_status_text(LobbyPlayer::NOT_READY_TEXT)
        ->set_status_text_colour(GDColours::RED)
        ->set_default_boost_slider_value();
    // When the local player joins, the mic icon is reset and the chat is cleared before the join
    // message, so that message starts a fresh chat.
    if (local) {
        mic_toggle->set_toggling_voice_icon(false);
        lobby_chat_interface->clear();
    }
    lobby_chat_interface->add_message(fmt::format("{} has joined the room", player_name), false);
    lobby_players_list->update_players_container_height()->sort();
    // Ends any pending link set-up for this player, so the start button can be judged again below.
    pending_ice_joins.erase(id);
    if (voice_chat != nullptr) {
        // Another player in the room moves voice audio to network mode; process_player_leave sets
        // it back to idle when only one row is left.
        voice_chat->set_audio_process_mode(AudioProcessManager::NETWORK);
    }
    enable_start_button_if_applicable();
    enable_leave_button_if_applicable();
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_player_leave(const flatsync::LobbyPlayer *player) {
    const std::int64_t id = player->player_id();
    lobby_chat_interface->add_message(fmt::format("{} has left the room", text_of(player->username())), false);
    lobby_players_list->remove_lobby_player(id)->update_players_container_height()->sort();
    // A player who leaves while its link is set up would otherwise block the start for good.
    pending_ice_joins.erase(id);
    enable_start_button_if_applicable();
    enable_leave_button_if_applicable();
    // A single row left means no peer is left to link with, so the whole manager is stopped and
    // voice goes idle. Otherwise only this player's link is closed.
    const bool alone = lobby_players_list->get_player_count() == 1;
    if (alone) {
        if (network_traversal_manager != nullptr) {
            network_traversal_manager->stop_ice_manager();
        }
        if (voice_chat != nullptr) {
            voice_chat->set_audio_process_mode(AudioProcessManager::IDLE);
        }
    } else if (network_traversal_manager != nullptr) {
        network_traversal_manager->disconnect_player(id);
    }
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_make_owner_success(const flatsync::LobbyPlayer *player) {
    const std::int64_t id = player->player_id();
    const std::string player_name = text_of(player->username());
    SPDLOG_INFO("The player {} ({}) is now the lobby owner", id, player_name);
    // If the list refuses the change, the ownership flag, the buttons and the chat all stay as
    // they were.
    if (!lobby_players_list->make_lobby_owner(id)) {
        return nullptr;
    }
    // Tracks whether the local player owns the lobby; process_player_joined reads it to decide on
    // kick and make-owner buttons for new rows.
    lobby_owner = id == local_player_id;
    std::string text;
    if (lobby_owner) {
        text = "You are now the lobby owner";
        lobby_players_list->enable_ownership(id);
    } else {
        text = fmt::format("{} is now the lobby owner", player_name);
        lobby_players_list->disable_ownership();
    }
    // Only the owner may pick the difficulty.
    difficulty_selector->set_disabled(!lobby_owner);
    lobby_chat_interface->add_message(text, false);
    lobby_players_list->sort();
    enable_start_button_if_applicable();
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_make_owner_failed(const flatsync::LobbyPlayer *player) {
    const std::int64_t id = player->player_id();
    const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(id);
    if (!row.has_value()) {
        SPDLOG_WARN("Failed to make the player id {} the lobby owner as they are no longer in the game", id);
        return nullptr;
    }
    SPDLOG_WARN("Failed to make the player {} the lobby owner", **row);
    (*row)->enable_make_owner_button(true);
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_character_changed_success(const flatsync::LobbyPlayer *player) {
    const std::int64_t id = player->player_id();
    const std::int32_t character_id = character_of(player->character_id());
    const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(id);
    if (!row.has_value()) {
        SPDLOG_WARN("Failed to update the player's (id={}, name={}) character id to {}. Reason: player not found!", id,
                    text_of(player->username()), character_id);
        return nullptr;
    }
    (*row)->set_character_id(character_id);
    SPDLOG_INFO("Updated the player's character to {}. Player: {}", character_id, **row);
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_character_changed_failed(const flatsync::LobbyPlayer *player) {
    const std::int64_t id = player->player_id();
    const std::int32_t character_id = character_of(player->character_id());
    SPDLOG_WARN("Failed to update the player's (id={}, name={}) character id to {}", id, text_of(player->username()),
                character_id);
    // The server's value replaces the one the user picked.
    if (const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(id)) {
        (*row)->set_character_id(character_id);
    }
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_ready_success(const flatsync::LobbyPlayer *player) {
    const std::int64_t id = player->player_id();
    const bool ready = player->is_ready();
    const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(id);
    if (!row.has_value()) {
        SPDLOG_WARN("Failed to ready up the player with id {} as they're no longer in the game", id);
        return nullptr;
    }
    SPDLOG_INFO("Received lobby player update: the player {} is {}", **row, ready ? "now ready" : "no longer ready");
    (*row)->set_is_ready(ready);
    // Only the local row gets its ready button back and its label updated; other rows just show
    // their new state.
    if ((*row)->get_player_id() == local_player_id) {
        (*row)->enable_ready_button(true)->update_ready_button_text();
    }
    enable_start_button_if_applicable();
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_ready_failed(const flatsync::LobbyPlayer *player) {
    const std::int64_t id = player->player_id();
    SPDLOG_WARN("Failed to ready up the player {}", id);
    if (id == local_player_id) {
        // Restores the local row to the server's ready value, undoing the user's click.
        if (const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(id)) {
            (*row)->enable_ready_button(true)->set_is_ready(player->is_ready())->update_ready_button_text();
        }
    }
    // The user's click already moved the start button; the server's value decides it again.
    enable_start_button_if_applicable();
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_kick_success(const flatsync::LobbyPlayer *player) {
    const std::int64_t id = player->player_id();
    std::string text;
    // The local player's row is left in place, and only the message changes.
    if (id == local_player_id) {
        // The server sends the kicked player a fresh room of its own next.
        text = "You were kicked from the previous lobby";
    } else {
        text = fmt::format("{} was kicked from the lobby", text_of(player->username()));
        // Another kicked player's row is removed and the list re-laid out, as on a leave.
        lobby_players_list->remove_lobby_player(id)->update_players_container_height()->sort();
    }
    lobby_chat_interface->add_message(text, false);
    enable_start_button_if_applicable();
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_kick_failed(const flatsync::LobbyPlayer *player) {
    const std::int64_t id = player->player_id();
    std::string text;
    // The kick button comes back only when the row still exists.
    if (const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(id)) {
        text = fmt::format("Failed to kick {} from the lobby", **row);
        (*row)->enable_kick_button(true);
    } else {
        SPDLOG_WARN("Failed to kick player {} with id {} from the lobby. Reason: player not found",
                    text_of(player->username()), id);
    }
    lobby_chat_interface->add_message(text, false);
    return nullptr;
}
