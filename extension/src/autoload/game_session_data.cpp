/*
 * Holds per-session state on a Godot node: the score, why the game ended, the difficulty, the
 * local player's id, the players keyed by id, and two flags for lobby ownership and playing again.
 * Setters return this so calls can be chained. clear resets every field except play_again to its
 * starting values, ready for a new session.
 */
#include "autoload/game_session_data.h"

using namespace godot;

void GameSessionData::_bind_methods() {}

void GameSessionData::_ready() {
    set_process(false);
    set_physics_process(false);
    set_process_input(false);
}

void GameSessionData::_enter_tree() {}

void GameSessionData::_exit_tree() {}

void GameSessionData::_process(double) {}

void GameSessionData::_physics_process(double) {}

GameSessionData *GameSessionData::clear() {
    game_score = 0;
    // After clear the finishing reason reads as TIME_OVER, so get_reason_for_game_finishing_str
    // gives "Time over" until a new reason is set.
    reason_for_game_finishing = TIME_OVER;
    difficulty = 1;
    local_player_id = 0;
    players.clear();
    lobby_owner = false;
    return this;
}

std::int32_t GameSessionData::get_game_score() const {
    return game_score;
}

GameSessionData *GameSessionData::set_game_score(std::int32_t score) {
    game_score = score;
    return this;
}

GameSessionData::REASON_FINISHED GameSessionData::get_reason_for_game_finishing() const {
    return reason_for_game_finishing;
}

GameSessionData *GameSessionData::set_reason_for_game_finishing(REASON_FINISHED reason) {
    reason_for_game_finishing = reason;
    return this;
}

std::string_view GameSessionData::get_reason_for_game_finishing_str() const {
    switch (reason_for_game_finishing) {
        case CONNECTION_LOST:
            return "Internet connection lost";
        case HOST_DISCONNECTED:
            return "The game host disconnected";
        case TIME_OVER:
            return "Time over";
    }
    // Reached only for a value outside the three listed cases, such as one cast from an integer.
    return "Unknown";
}

std::int32_t GameSessionData::get_difficulty() const {
    return difficulty;
}

GameSessionData *GameSessionData::set_difficulty(std::int32_t new_difficulty) {
    difficulty = new_difficulty;
    return this;
}

std::int64_t GameSessionData::get_local_player_id() const {
    return local_player_id;
}

GameSessionData *GameSessionData::set_local_player_id(std::int64_t player_id) {
    local_player_id = player_id;
    return this;
}

GameSessionData *GameSessionData::add_player(const GamePlayer &player) {
    // try_emplace keeps the first player stored under an id, so adding another player with the
    // same id changes nothing.
    players.try_emplace(player.get_player_id(), player);
    return this;
}

const GameSessionData::Players &GameSessionData::get_players() const {
    return players;
}

bool GameSessionData::is_playing_online() const {
    // Online means at least two players are stored; a session holding only the local player counts
    // as offline.
    return players.size() >= 2;
}

// Returns the id of the first player the iteration meets whose is_lobby_owner is true, or 0 when
// no player is marked.
std::int64_t GameSessionData::get_lobby_owner_id() const {
    for (const auto &[player_id, player] : players) {
        if (player.is_lobby_owner()) {
            return player_id;
        }
    }
    return 0;
}

bool GameSessionData::is_lobby_owner() const {
    // This flag is set on its own through set_is_lobby_owner and is not derived from the players'
    // lobby-owner flags.
    return lobby_owner;
}

GameSessionData *GameSessionData::set_is_lobby_owner(bool owns_lobby) {
    lobby_owner = owns_lobby;
    return this;
}

GameSessionData *GameSessionData::set_play_again(bool again) {
    play_again = again;
    return this;
}

// Reads and lowers the flag in one call, so a request to play again is acted on once; clear does
// not touch this flag.
bool GameSessionData::reset_play_again() {
    const bool was_set = play_again;
    play_again = false;
    return was_set;
}
