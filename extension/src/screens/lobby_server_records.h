#pragma once

#include "screen_ui/lobby_screen/lobby_player.h"

#include <flatbuffers/flatbuffers.h>

#include <cstdint>
#include <optional>
#include <string>

// Readings of the server's lobby messages that hold whatever values arrive: a message may lack
// its strings, and its numbers are the server's word, not the game's ranges.
namespace lobby_records {

// An absent string reads as empty.
inline std::string text_of(const flatbuffers::String *text) {
    return text != nullptr ? text->str() : std::string();
}

// Any id picks one of the game's characters; the remainder of an int32 cannot overflow.
inline std::int32_t character_of(std::int32_t character_id) {
    const std::int32_t remainder = character_id % LobbyPlayer::CHARACTER_COUNT;
    return remainder < 0 ? remainder + LobbyPlayer::CHARACTER_COUNT : remainder;
}

// The difficulty selector's items are 0 easy, 1 medium, 2 hard; nothing else is a difficulty.
inline std::optional<std::int32_t> known_difficulty(std::int32_t difficulty) {
    constexpr std::int32_t HARDEST = 2;
    if (difficulty < 0 || difficulty > HARDEST) {
        return std::nullopt;
    }
    return difficulty;
}

// The difficulty's name in logs and chat lines.
inline const char *difficulty_name(std::int32_t difficulty) {
    switch (difficulty) {
        case 0:
            return "easy";
        case 1:
            return "medium";
        default:
            return "hard";
    }
}

} // namespace lobby_records
