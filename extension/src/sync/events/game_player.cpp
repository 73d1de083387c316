/*
 * Holds one player's game data as plain C++ values, built either from a received flatbuffer
 * GamePlayer or from a lobby row and read through const getters; the stream operator formats every
 * field for logs.
 */
#include "sync/events/game_player.h"

#include "screen_ui/lobby_screen/lobby_player.h"
#include "util/gd_string_util.h"

#include <utility>

GamePlayer::GamePlayer(std::int64_t id, std::string name, std::int32_t player_level, bool owner, std::int32_t character,
                       std::int32_t spawn)
    : player_id(id), username(std::move(name)), level(player_level), lobby_owner(owner), character_id(character),
      spawn_index(spawn) {}

GamePlayer GamePlayer::from(const flatsync::GamePlayer *player) {
    // A flatbuffer string field can be absent; an absent username becomes an empty string.
    const flatbuffers::String *name = player->username();
    return GamePlayer(player->player_id(), name != nullptr ? name->str() : std::string(), player->level(),
                      player->is_lobby_owner(), player->character_id(), player->spawn_index());
}

// The lobby row carries no spawn position, so a player built from it gets spawn index 0.
GamePlayer GamePlayer::from(const LobbyPlayer *row) {
    const std::int64_t id = row->get_player_id();
    std::string name = GDStringUtil::to_string(row->get_player_name());
    const std::int32_t player_level = row->get_level();
    const bool owner = row->is_lobby_owner();
    const std::int32_t character = row->get_character_id();
    return GamePlayer(id, std::move(name), player_level, owner, character, 0);
}

std::int64_t GamePlayer::get_player_id() const {
    return player_id;
}

const std::string &GamePlayer::get_username() const {
    return username;
}

std::int32_t GamePlayer::get_level() const {
    return level;
}

bool GamePlayer::is_lobby_owner() const {
    return lobby_owner;
}

std::int32_t GamePlayer::get_character_id() const {
    return character_id;
}

std::int32_t GamePlayer::get_spawn_index() const {
    return spawn_index;
}

// Lobby ownership prints as 1 or 0 and the username sits in single quotes, e.g.
// GamePlayer{PlayerId=7 Username='ann' Level=3 IsLobbyOwner=1 CharacterId=2 SpawnIndex=0}.
std::ostream &operator<<(std::ostream &out, const GamePlayer &player) {
    return out << "GamePlayer{PlayerId=" << player.player_id << " Username='" << player.username
               << "' Level=" << player.level << " IsLobbyOwner=" << (player.lobby_owner ? 1 : 0)
               << " CharacterId=" << player.character_id << " SpawnIndex=" << player.spawn_index << "}";
}
