#pragma once

#include <schemas/sync_message_generated.h>

#include <fmt/ostream.h>

#include <cstdint>
#include <ostream>
#include <string>

class LobbyPlayer;

// One player of a game, as the session data keeps it. Made by `from` and then only copied.
class GamePlayer {
public:
    // A record made with no source: note that it owns the lobby.
    GamePlayer() = default;

    // Copies all six fields; a field the table does not carry reads as the schema's default
    // (0, false, empty name), not as the record's.
    static GamePlayer from(const flatsync::GamePlayer *player);
    // The one player of an offline game, from its lobby row; a row has no spawn index (0).
    static GamePlayer from(const LobbyPlayer *row);

    [[nodiscard]] std::int64_t get_player_id() const;
    [[nodiscard]] const std::string &get_username() const;
    [[nodiscard]] std::int32_t get_level() const;
    [[nodiscard]] bool is_lobby_owner() const;
    [[nodiscard]] std::int32_t get_character_id() const;
    [[nodiscard]] std::int32_t get_spawn_index() const;

    friend std::ostream &operator<<(std::ostream &out, const GamePlayer &player);

private:
    GamePlayer(std::int64_t player_id, std::string username, std::int32_t level, bool is_lobby_owner,
               std::int32_t character_id, std::int32_t spawn_index);

    std::int64_t player_id = 0;
    std::string username;
    std::int32_t level = 1;
    bool lobby_owner = true;
    std::int32_t character_id = 0;
    std::int32_t spawn_index = 0;
};

// Log lines take the stream form.
template <> struct fmt::formatter<GamePlayer> : fmt::ostream_formatter {};
