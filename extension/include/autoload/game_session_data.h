#pragma once

#include "sync/events/game_player.h"

#include <godot_cpp/classes/node.hpp>

#include <cstdint>
#include <string_view>
#include <unordered_map>

// Carries one game from the lobby through the game screen to the game-over screen. Written on
// the main thread only; the player table must not change while a game runs, because the
// coordinator's incoming thread reads the player count without a lock.
class GameSessionData : public godot::Node {
    GDCLASS(GameSessionData, godot::Node)

public:
    static constexpr const char *NODE_PATH = "/root/GameSessionData";

    enum REASON_FINISHED : std::int32_t {
        CONNECTION_LOST = 0,
        HOST_DISCONNECTED = 1,
        TIME_OVER = 2,
    };

    using Players = std::unordered_map<std::int64_t, GamePlayer>;

    void _ready() override;
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

    // Everything back to its default, except the play-again flag, which outlives a game.
    GameSessionData *clear();

    [[nodiscard]] std::int32_t get_game_score() const;
    GameSessionData *set_game_score(std::int32_t score);

    [[nodiscard]] REASON_FINISHED get_reason_for_game_finishing() const;
    GameSessionData *set_reason_for_game_finishing(REASON_FINISHED reason);
    // Static NUL-terminated texts, so callers may hand the data to an engine string as it is.
    [[nodiscard]] std::string_view get_reason_for_game_finishing_str() const;

    [[nodiscard]] std::int32_t get_difficulty() const;
    GameSessionData *set_difficulty(std::int32_t new_difficulty);

    [[nodiscard]] std::int64_t get_local_player_id() const;
    GameSessionData *set_local_player_id(std::int64_t player_id);

    // A player already in the table keeps its record; the new one is dropped.
    GameSessionData *add_player(const GamePlayer &player);
    [[nodiscard]] const Players &get_players() const;
    // Two or more players.
    [[nodiscard]] bool is_playing_online() const;
    // The first player in the table's order with the owner flag; 0 when none has it.
    [[nodiscard]] std::int64_t get_lobby_owner_id() const;

    [[nodiscard]] bool is_lobby_owner() const;
    GameSessionData *set_is_lobby_owner(bool owns_lobby);

    GameSessionData *set_play_again(bool again);
    // Returns the flag and clears it.
    bool reset_play_again();

protected:
    static void _bind_methods();

private:
    std::int32_t game_score = 0;
    REASON_FINISHED reason_for_game_finishing = TIME_OVER;
    std::int32_t difficulty = 1;
    std::int64_t local_player_id = 0;
    Players players;
    bool lobby_owner = false;
    bool play_again = false;
};
