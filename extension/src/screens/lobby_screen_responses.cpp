// The lobby's handling of the server's room snapshots, chat, difficulty, move to the game and errors.
#include "screens/lobby_screen.h"

#include "autoload/game_session_data.h"
#include "autoload/network_traversal_manager.h"
#include "lobby_server_records.h"
#include "screen_ui/lobby_screen/lobby_chat_interface.h"
#include "screen_ui/lobby_screen/lobby_player.h"
#include "screen_ui/lobby_screen/lobby_players_list.h"
#include "screen_ui/lobby_screen/lobby_room_connector.h"
#include "screens/loading_screen.h"
#include "screens/mic_toggle.h"
#include "sync/events/game_player.h"
#include "sync/game_room.h"
#include "util/enum_util.h"
#include "util/gd_colours.h"
#include "util/gd_string_util.h"
#include "voice_chat/voice_chat.h"

#include <fmt/format.h>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

using namespace godot;
using lobby_records::character_of;
using lobby_records::difficulty_name;
using lobby_records::known_difficulty;
using lobby_records::text_of;

namespace {

// Takes the player's name; written only when a join's snapshot lists the local player alone.
constexpr const char *JOINED_ROOM_LINE = "{} has joined the room";

// Gives the first chat line of a refused request, chosen by the request's type. Any type not
// listed gets the general line. process_move_to_game_screen also uses it for a start that came to
// nothing.
const char *failed_request_line(flatsync::SYNC_MESSAGE_TYPE type) {
    switch (type) {
        case flatsync::SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM:
            return "Failed to join the game game.";
        case flatsync::SYNC_MESSAGE_TYPE_REQUEST_LEAVE_ROOM:
            return "Failed to leave the game room.";
        case flatsync::SYNC_MESSAGE_TYPE_REQUEST_GAME_ROOM_PLAYER_CHANGE:
            return "Failed to update player in game room.";
        case flatsync::SYNC_MESSAGE_TYPE_REQUEST_CHAT_MESSAGE:
            return "Failed to send chat message.";
        case flatsync::SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED:
            return "Failed to change the game difficulty.";
        case flatsync::SYNC_MESSAGE_TYPE_REQUEST_START_GAME:
            return "Failed to start the game.";
        default:
            return "An error occurred.";
    }
}

// Entries past the player list are never read, whatever count the server claims, nor more
// players than a room holds.
std::uint32_t readable_player_count(const flatsync::GameRoomSnapshotResponse *snapshot) {
    // player_count is the server's claim and can be larger than the players vector really holds.
    const auto claimed = static_cast<std::uint32_t>(snapshot->player_count());
    const auto *players = snapshot->players();
    // A missing vector reads as zero players whatever the claim. The min keeps every index below
    // the result inside the vector, and process_game_room_snapshot relies on that when it calls
    // Get. Example: a claim of 5 with 3 entries gives 3.
    const std::uint32_t listed = players != nullptr ? std::min(claimed, players->size()) : 0U;
    constexpr auto room_size = static_cast<std::uint32_t>(game_room::MAX_PLAYERS);
    // With a room size of 4, a snapshot listing 6 returns 4, so the caller reads only the first 4
    // entries, and the warning reports 2 left out.
    if (listed > room_size) {
        SPDLOG_WARN("Leaving out {} of the {} players of the room snapshot: a room holds {}", listed - room_size,
                    listed, room_size);
        return room_size;
    }
    return listed;
}

// The players of a move to the game, each id once, as many as a room holds: the local player's
// first entry wherever it stands (the game needs its own soldier), then the others in the
// server's order. What a room cannot hold is left out with one warning.
std::vector<const flatsync::GamePlayer *>
players_of_move(const flatbuffers::Vector<flatbuffers::Offset<flatsync::GamePlayer>> &listed, std::int64_t local_id) {
    std::vector<const flatsync::GamePlayer *> kept;
    std::unordered_set<std::int64_t> kept_ids;
    std::size_t left_out = 0;
    // An id already kept is skipped before capacity is checked, so a repeated id is dropped
    // silently and never counted as left out. The first entry of an id wins.
    const auto keep = [&](const flatsync::GamePlayer *entry) {
        if (kept_ids.contains(entry->player_id())) {
            return;
        }
        if (kept.size() == game_room::MAX_PLAYERS) {
            ++left_out;
            return;
        }
        kept_ids.insert(entry->player_id());
        kept.push_back(entry);
    };
    // Only the first entry with the local id is taken here. When the loop below reaches the same
    // pointer, keep skips it by id. Example: ids [7, 3, 7, 9] with local 3 give [3, 7, 9].
    const auto local = std::find_if(listed.begin(), listed.end(),
                                    [local_id](const flatsync::GamePlayer *entry) { return entry->player_id() == local_id; });
    if (local != listed.end()) {
        keep(*local);
    }
    for (const flatsync::GamePlayer *entry : listed) {
        keep(entry);
    }
    // left_out counts only entries refused because the room was full, not duplicates.
    if (left_out > 0) {
        SPDLOG_WARN("Leaving out {} of the {} entries of the move to the game: a room holds {} players", left_out,
                    listed.size(), game_room::MAX_PLAYERS);
    }
    return kept;
}

} // namespace

// Applies a whole room snapshot in this order: store the difficulty, reset chat, ICE joins and
// voice icon on a confirmed join, set the owner flag, refresh the connector, voice mode and
// selector, then reconcile the rows. Every path returns nullptr, so no follow-up event is ever
// queued.
std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_game_room_snapshot(const flatsync::GameRoomSnapshotResponse *snapshot) {
    if (snapshot == nullptr) {
        SPDLOG_WARN("Dropping a game room snapshot without its body");
        return nullptr;
    }
    // An absent key reads as an empty string through text_of.
    const std::string key = text_of(snapshot->game_room_key());
    const bool joined = snapshot->joined_room();
    const std::uint32_t count = readable_player_count(snapshot);
    // An unknown value leaves both difficulty and confirmed_difficulty untouched, so the selector
    // below shows the last known value. Example: 5 arriving while at 1 keeps medium.
    if (const std::optional<std::int32_t> room_difficulty = known_difficulty(snapshot->difficulty())) {
        difficulty = *room_difficulty;
        confirmed_difficulty = *room_difficulty;
    } else {
        SPDLOG_WARN("Keeping the difficulty {}: the room's difficulty {} is not one of the game's",
                    difficulty_name(difficulty), snapshot->difficulty());
    }

    // joined marks the snapshot that answers a join. Any other snapshot updates a room already
    // shown and is logged as a warning.
    if (joined) {
        SPDLOG_INFO("Successfully joined room {}", key);
        lobby_chat_interface->clear();
        // Every link is stopped, so no join of the room left behind can end any more.
        pending_ice_joins.clear();
        if (network_traversal_manager != nullptr) {
            network_traversal_manager->stop_ice_manager();
        }
        mic_toggle->set_toggling_voice_icon(false);
    } else {
        SPDLOG_WARN("Received game room snapshot for room {}", key);
    }
    set_online();
    // Set before the selector, the rows and the button checks below, because all of them read
    // lobby_owner.
    lobby_owner = snapshot->is_lobby_owner();

    lobby_room_connector->set_game_room_key(GDStringUtil::to_string(key));
    lobby_room_connector->enable_join_button(true);
    // With fewer than two players the leave button is off and voice runs IDLE. With two or more,
    // voice runs in NETWORK mode.
    lobby_room_connector->enable_leave_button(count >= 2U);
    if (voice_chat != nullptr) {
        voice_chat->set_audio_process_mode(count >= 2U ? AudioProcessManager::NETWORK : AudioProcessManager::IDLE);
    }
    // Shows the stored difficulty, whether it came from this snapshot or was kept. Only the owner
    // gets a usable selector.
    difficulty_selector->select(difficulty);
    difficulty_selector->set_disabled(!lobby_owner);

    // Starts as every id already shown. Each listed id is erased in the loop, so what remains
    // afterwards are rows for players no longer in the room.
    std::unordered_set<std::int64_t> remaining = lobby_players_list->get_current_players();
    const auto *players = snapshot->players();
    for (std::uint32_t index = 0; index < count; ++index) {
        const flatsync::LobbyPlayer *entry = players->Get(index);
        // A known id's row is updated in place; a new id gets a new row.
        LobbyPlayer *row =
            populate_lobby_player(entry, lobby_players_list->get_or_create_lobby_player(entry->player_id()));
        if (row->is_local_authority()) {
            player_level_label->set_text(String::num_int64(row->get_level()));
            player_name_label->set_text(row->get_player_name());
            // The joined line appears only on a join's snapshot that lists one player, and only
            // through the local row.
            if (joined && count == 1U) {
                lobby_chat_interface->add_message(
                    fmt::format(JOINED_ROOM_LINE, GDStringUtil::to_string(row->get_player_name())), false);
            }
            row->update_ready_button_text();
        }
        remaining.erase(entry->player_id());
    }
    // Stale rows are removed first, then the container's height is recomputed and the rows are
    // sorted.
    lobby_players_list->remove_lobby_players(remaining)->update_players_container_height()->sort();

    // Runs last, after lobby_owner and every row have been updated.
    enable_leave_button_if_applicable();
    enable_start_button_if_applicable();
    return nullptr;
}

// Copies one server entry onto a row and returns that same row. The local row is found by
// local_player_id and named in blue. Kick and make-owner appear only on others' rows when the
// local player owns the lobby, so lobby_owner must be set first. The ready button works only on
// the local row.
LobbyPlayer *LobbyScreen::populate_lobby_player(const flatsync::LobbyPlayer *player, LobbyPlayer *row) const {
    const std::int64_t id = player->player_id();
    const bool local = id == local_player_id;
    const bool ready = player->is_ready();
    row->set_player_id(id)
        ->set_local_authority(local)
        ->set_player_name(GDStringUtil::to_string(text_of(player->username())))
        ->set_player_name_text_colour(local ? GDColours::BLUE : GDColours::WHITE)
        ->set_player_level(player->level())
        ->enable_kick_button(!local && lobby_owner)
        ->enable_make_owner_button(!local && lobby_owner)
        ->set_is_lobby_owner(player->is_lobby_owner())
        ->set_is_ready(ready)
        ->enable_ready_button(local)
        ->set_character_id(character_of(player->character_id()))
        ->set_status_text(ready ? LobbyPlayer::READY_TEXT : LobbyPlayer::NOT_READY_TEXT);
    // Reads back is_ready() after set_is_ready above, so the colour matches the stored flag: green
    // when ready, red when not.
    row->set_status_text_colour(row->is_ready() ? GDColours::GREEN : GDColours::RED)
        ->update_microphone_ui()
        ->set_default_boost_slider_value();
    return row;
}

// The sender is looked up by id among the shown rows. A message from an id without a row is logged
// and dropped, and so is one whose body or text is missing.
std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_chat_message_received(const flatsync::ChatMessageResponse *chat) {
    if (chat == nullptr || chat->message() == nullptr) {
        SPDLOG_WARN("Dropping a chat message without its text");
        return nullptr;
    }
    const std::string message = chat->message()->str();
    const std::int64_t player_id = chat->player_id();
    const std::optional<LobbyPlayer *> row = lobby_players_list->get_lobby_player(player_id);
    if (!row.has_value()) {
        SPDLOG_WARN("Received a message '{}' of length {} from a non-existent player id: {}. Ignoring the message.",
                    message, message.size(), player_id);
        return nullptr;
    }
    SPDLOG_INFO("Received a message '{}' of length {} from player: {}", message, message.size(), **row);
    // Shown as "name: text", using the row's name rather than any name in the message.
    lobby_chat_interface->add_message(
        fmt::format("{}: {}", GDStringUtil::to_string((*row)->get_player_name()), message), false);
    return nullptr;
}

// Accepts only the selector's three values. An accepted value is selected, announced in chat if it
// differs from the current one, and stored as both current and confirmed.
std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_difficulty_changed(const flatsync::DifficultyChangedResponse *difficulty_changed) {
    if (difficulty_changed == nullptr) {
        SPDLOG_WARN("Dropping a difficulty change without its value");
        return nullptr;
    }
    const std::optional<std::int32_t> changed = known_difficulty(difficulty_changed->difficulty());
    if (!changed.has_value()) {
        // The selector has no such item; the owner's selector is given back as it stands.
        SPDLOG_WARN("Ignoring the difficulty {}: not one of the game's", difficulty_changed->difficulty());
        difficulty_selector->set_disabled(!lobby_owner);
        return nullptr;
    }
    const std::int32_t new_difficulty = *changed;
    SPDLOG_INFO("Updated game difficulty to {}", difficulty_name(new_difficulty));
    difficulty_selector->select(new_difficulty);
    difficulty_selector->set_disabled(!lobby_owner);
    // Compared before difficulty is overwritten, so a repeat of the current value adds no chat
    // line. Example: 1 while at 1 only re-selects medium.
    if (new_difficulty != difficulty) {
        lobby_chat_interface->add_message(
            fmt::format("The game difficulty is now set on {} mode", difficulty_name(new_difficulty)), false);
    }
    difficulty = new_difficulty;
    // confirmed_difficulty is the value process_error_request restores after a refused change.
    confirmed_difficulty = new_difficulty;
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent>
LobbyScreen::process_move_to_game_screen(const flatsync::MoveToGameScreenResponse *move) {
    // The checks short-circuit in order, so players() is never called on a null move.
    if (move == nullptr || move->players() == nullptr || move->players()->size() == 0U) {
        SPDLOG_WARN("Dropping a move to the game without its players");
        // Only the owner's screen was locked by a start, so only the owner is unlocked and told.
        if (lobby_owner) {
            // No game to move to: the owner's start came to nothing, so the screen its start
            // locked is given back as after a refusal.
            unlock_after_refused_start();
            enable_start_button_if_applicable();
            lobby_chat_interface->add_message(failed_request_line(flatsync::SYNC_MESSAGE_TYPE_REQUEST_START_GAME),
                                              true);
        }
        return nullptr;
    }
    if (game_session_data != nullptr) {
        // Cleared first, so no player from an earlier session is carried over.
        game_session_data->clear();
        // players_of_move puts the local entry first and yields each id only once.
        for (const flatsync::GamePlayer *entry : players_of_move(*move->players(), local_player_id)) {
            const GamePlayer record = GamePlayer::from(entry);
            if (entry->player_id() == local_player_id) {
                // The owner flag is set only from the local player's own entry. If that id is
                // absent, no call sets it.
                game_session_data->set_is_lobby_owner(entry->is_lobby_owner());
            }
            game_session_data->add_player(record);
        }
        game_session_data->set_difficulty(move->difficulty())->set_local_player_id(local_player_id);
    }
    // The scene switches whether or not game_session_data was found.
    LoadingScreen::switch_scene(screen_scenes::GAME, get_tree());
    return nullptr;
}

std::unique_ptr<sync_events::SyncEvent> LobbyScreen::process_error_request(const flatsync::ResponseError *error) {
    // An absent body reads as its absent fields: an unknown request refused for an unknown reason.
    const auto type = static_cast<flatsync::SYNC_MESSAGE_TYPE>(error != nullptr ? (error->request_type() & 0xFF) : 0);
    const flatsync::Validator validator = error != nullptr ? error->validator() : flatsync::Validator_UNKNOWN;

    // Only start and difficulty requests get an undo before the two chat lines. Any other type
    // only adds the lines and the log.
    if (type == flatsync::SYNC_MESSAGE_TYPE_REQUEST_START_GAME) {
        // The start locked the screen; the owner may try again straight away.
        unlock_after_refused_start();
        start_button->set_disabled(false);
    } else if (type == flatsync::SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED) {
        // The room keeps its difficulty: shown again, and the owner may pick another.
        difficulty = confirmed_difficulty;
        difficulty_selector->select(confirmed_difficulty);
        difficulty_selector->set_disabled(!lobby_owner);
    }
    const std::string first_line = failed_request_line(type);
    const std::string second_line = get_error_message(validator);
    // Both lines are added with the error flag: first the request that failed, then the check that
    // refused it.
    lobby_chat_interface->add_message(first_line, true);
    lobby_chat_interface->add_message(second_line, true);
    SPDLOG_ERROR("Received an error response for request type: {}. Validator: {}. Message: {} {}",
                 EnumUtil::to_string(type), EnumUtil::to_string(validator), first_line, second_line);
    return nullptr;
}

// Maps each failed check to the text shown to the player; any validator not listed gives "Unknown
// error.".
std::string LobbyScreen::get_error_message(flatsync::Validator validator) {
    switch (validator) {
        case flatsync::Validator_PLAYER_AUTHENTICATED:
            return "You are not authenticated.";
        case flatsync::Validator_PLAYER_IS_SAME:
            return "Action must be performed against yourself.";
        case flatsync::Validator_PLAYER_IS_NOT_SAME:
            return "Action must not be performed against yourself.";
        case flatsync::Validator_PLAYER_IS_NOT_BANNED:
            return "You are banned.";
        case flatsync::Validator_PLAYER_IS_A_LOBBY_OWNER:
            return "You are not the lobby owner.";
        case flatsync::Validator_PLAYER_IS_NOT_A_LOBBY_OWNER:
            return "Target player must not be the lobby owner.";
        case flatsync::Validator_ICE_UID_MATCHES:
            return "Request expired.";
        case flatsync::Validator_ICE_SDP_RECEIVED_IS_VALID:
            return "Invalid network credentials.";
        case flatsync::Validator_GAME_ROOM_PLAYER_WANTS_TO_JOIN:
            return "Missing joining player.";
        case flatsync::Validator_GAME_ROOM_EXISTS:
            return "The game room doesn't exist.";
        case flatsync::Validator_GAME_ROOM_IN_STATE:
            return "The game room is not in a valid state.";
        case flatsync::Validator_PLAYER_IN_STATE:
            return "Player is not in a valid state.";
        case flatsync::Validator_GAME_ROOM_EVERYONE_READY:
            return "Not everyone is ready.";
        case flatsync::Validator_JOINING_UNIQUE_GAME_ROOM:
            return "You are already in the game room.";
        case flatsync::Validator_GAME_ROOM_IS_NOT_FULL:
            return "The game room is full.";
        case flatsync::Validator_VALID_CHAT_MESSAGE:
            return "The chat message is valid.";
        default:
            return "Unknown error.";
    }
}
