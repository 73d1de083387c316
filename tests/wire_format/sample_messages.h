#pragma once

#include <schemas/game_message_generated.h>
#include <schemas/sync_message_generated.h>

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

// One real message per union tag of each schema, built the way the library writes them, with
// the values below in every field. The round-trip tests read them back; the fuzzers start
// from them.
namespace wire_samples {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::int64_t PLAYER_ID = 4'000'000'001;
inline constexpr std::int64_t OTHER_PLAYER_ID = 4'000'000'002;
inline constexpr std::int64_t ICE_REQUEST_ID = 9'000'000'077;
inline constexpr std::string_view USERNAME = "Aurélia";
inline constexpr std::string_view OTHER_USERNAME = "Brutus";
inline constexpr std::int32_t LEVEL = 12;
inline constexpr std::int32_t CHARACTER_ID = 3;
inline constexpr std::int32_t SPAWN_INDEX = 2;
inline constexpr std::string_view GAME_VERSION = "20240213";
inline constexpr std::string_view ROOM_KEY = "QX7K";
inline constexpr std::string_view SDP = "v=0\r\na=ice-ufrag:quill\r\n";
inline constexpr std::string_view CHAT_LINE = "ave, comrades";
inline constexpr std::int32_t DIFFICULTY = 2;
inline constexpr std::int32_t SCORE = 1234;

inline constexpr std::int64_t TIMESTAMP_MS = 1'700'000'000'123;
inline constexpr std::array<std::uint8_t, 5> VOICE_FRAME = {0x78, 0x01, 0xfe, 0x00, 0x42};
inline constexpr std::int64_t ENEMY_ID = 31;
inline constexpr std::int64_t OTHER_ENEMY_ID = 32;
inline constexpr std::uint32_t ENEMY_TYPE = 1;
inline constexpr std::int64_t SPEAR_ID = 5;
inline constexpr std::int64_t GOLD_ID = 31;
inline const flatice::Vector3 POSITION{1.5F, 2.25F, -3.125F};
inline const flatice::Vector3 VELOCITY{-0.5F, 0.0F, 4.75F};
inline constexpr float Y_ROTATION = 0.75F;

// Server and client messages for tags 1 to 24.
[[nodiscard]] Bytes build_sync_message(flatsync::SYNC_MESSAGE_TYPE tag);

// Peer messages for tags 1 to 10.
[[nodiscard]] Bytes build_game_message(flatice::GAME_MESSAGE_TYPE tag);

// The finished buffer of a builder.
[[nodiscard]] Bytes finished_bytes(const flatbuffers::FlatBufferBuilder &builder);

// Root table holding tag and value, written as the library writes it: tag first, value only
// when non-zero, finished with no identifier and no size prefix.
[[nodiscard]] Bytes finish_sync_message(flatbuffers::FlatBufferBuilder &builder, flatsync::SYNC_MESSAGE_TYPE tag,
                                        flatbuffers::Offset<void> value);
[[nodiscard]] Bytes finish_game_message(flatbuffers::FlatBufferBuilder &builder, std::uint8_t tag,
                                        flatbuffers::Offset<void> value);

} // namespace wire_samples
