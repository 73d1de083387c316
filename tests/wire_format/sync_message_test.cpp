/*
 * Pins the server message format against the FlatBuffers verifier in four groups: the exact bytes
 * of a struct member, which fields the builder leaves out when they hold their default, a round
 * trip of every union tag with the sample values, and a table of built or damaged buffers each
 * marked accepted or rejected. Damaged buffers start from a sample and are altered through
 * buffer_surgery at positions found by reading that sample, so the edits follow its real layout.
 * root() does not verify, so it reads only builder output or buffers already accepted.
 */
#include "buffer_surgery.h"
#include "sample_messages.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace {

using buffer_surgery::Bytes;
using namespace wire_samples;
using namespace flatsync;

// Every received server buffer goes through the FlatBuffers verifier with its default limits.
bool accepted(const Bytes &bytes) {
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    // Follows the root offset at byte 0 and every offset reachable from the root table, union
    // member included.
    return VerifySyncMessageBuffer(verifier);
}

const SyncMessage &root(const Bytes &bytes) {
    // GetSyncMessage reads the root offset without any bounds check, so this must only see freshly
    // built or already accepted buffers.
    return *GetSyncMessage(bytes.data());
}

std::string_view text(const flatbuffers::String *string) {
    // Maps a missing string to "<absent>", so a field that was left out fails the comparison with
    // a readable value instead of dereferencing null.
    return string == nullptr ? std::string_view("<absent>") : string->string_view();
}

Bytes sync_message_without_value(SYNC_MESSAGE_TYPE tag) {
    flatbuffers::FlatBufferBuilder builder;
    // Offset 0 is null, so finish_sync_message writes the tag with no value field.
    return finish_sync_message(builder, tag, 0);
}

// --- Byte layouts and defaults -----------------------------------------------------------

TEST(SyncMessageBytes, ConnectionStatusIsTheDocumentedTwentyFourByteStruct) {
    // The 24 bytes IceConnectionStatusRequest(7, true, 9) must occupy, compared in place at the
    // struct's position in the buffer.
    const Bytes expected = {
        0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // peer's player id
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // connected, seven zero bytes
        0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // ICE request id
    };
    flatbuffers::FlatBufferBuilder builder;
    const auto status = builder.CreateStruct(IceConnectionStatusRequest(7, true, 9)).Union();
    const Bytes bytes = finish_sync_message(builder, SYNC_MESSAGE_TYPE_REQUEST_ICE_CONNECTION_STATUS, status);

    ASSERT_TRUE(accepted(bytes));
    const auto *written = root(bytes).message_as_REQUEST_ICE_CONNECTION_STATUS();
    // The struct's position comes from the pointer the reader returns, not from an assumed offset.
    const std::size_t start = buffer_surgery::position_of(bytes, written);
    // The struct holds 64-bit fields, so its start within the buffer must be a multiple of 8.
    EXPECT_EQ(start % 8, 0U);
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                    bytes.begin() + static_cast<std::ptrdiff_t>(start + 24)),
              expected);
}

TEST(SyncMessageDefaults, JoinRequestsWriteTheFlagOnlyToCreateARoomAndAlwaysTheKey) {
    flatbuffers::FlatBufferBuilder builder;
    // An empty string is still a real string: the key field is stored and reads back non-null with
    // size 0.
    const auto empty_key = builder.CreateString("");
    const auto create = CreateJoinGameRoomRequest(builder, true, empty_key).Union();
    const Bytes create_bytes = finish_sync_message(builder, SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM, create);
    // Clear resets the builder for the second message; the first buffer was already copied out
    // into create_bytes.
    builder.Clear();
    const auto key = builder.CreateString(ROOM_KEY.data(), ROOM_KEY.size());
    const auto join = CreateJoinGameRoomRequest(builder, false, key).Union();
    const Bytes join_bytes = finish_sync_message(builder, SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM, join);

    ASSERT_TRUE(accepted(create_bytes));
    const auto &create_request = *root(create_bytes).message_as_REQUEST_JOIN_ROOM();
    // true is stored because it differs from the default; the join request's false equals it and
    // is left out, yet still reads back as false.
    EXPECT_TRUE(buffer_surgery::has_field(create_request, JoinGameRoomRequest::VT_CREATE_NEW_ROOM));
    EXPECT_TRUE(create_request.create_new_room());
    ASSERT_NE(create_request.game_room_key(), nullptr);
    EXPECT_EQ(create_request.game_room_key()->size(), 0U);

    ASSERT_TRUE(accepted(join_bytes));
    const auto &join_request = *root(join_bytes).message_as_REQUEST_JOIN_ROOM();
    EXPECT_FALSE(buffer_surgery::has_field(join_request, JoinGameRoomRequest::VT_CREATE_NEW_ROOM));
    EXPECT_FALSE(join_request.create_new_room());
    EXPECT_EQ(text(join_request.game_room_key()), ROOM_KEY);
}

TEST(SyncMessageDefaults, KickRequestCarriesNoChangeFieldAndReadsBackAsKick) {
    flatbuffers::FlatBufferBuilder builder;
    const auto name = builder.CreateString(OTHER_USERNAME.data(), OTHER_USERNAME.size());
    // A false owner flag and character id 0 are passed so those fields are omitted, while LEVEL is
    // not a default and is stored.
    const auto player = CreateLobbyPlayer(builder, OTHER_PLAYER_ID, name, LEVEL, false, 0, false);
    const auto kick = CreateGameRoomPlayerStateChangeRequest(builder, player, GameRoomPlayerRequestChange_Kick);
    const Bytes bytes = finish_sync_message(builder, SYNC_MESSAGE_TYPE_REQUEST_GAME_ROOM_PLAYER_CHANGE, kick.Union());

    ASSERT_TRUE(accepted(bytes));
    const auto &request = *root(bytes).message_as_REQUEST_GAME_ROOM_PLAYER_CHANGE();
    // Kick is the field's default, so the change field is absent and still reads back as Kick.
    EXPECT_FALSE(buffer_surgery::has_field(request, GameRoomPlayerStateChangeRequest::VT_CHANGE));
    EXPECT_EQ(request.change(), GameRoomPlayerRequestChange_Kick);
    const LobbyPlayer &target = *request.player();
    EXPECT_FALSE(buffer_surgery::has_field(target, LobbyPlayer::VT_IS_LOBBY_OWNER));
    EXPECT_FALSE(buffer_surgery::has_field(target, LobbyPlayer::VT_CHARACTER_ID));
    EXPECT_TRUE(buffer_surgery::has_field(target, LobbyPlayer::VT_LEVEL));
}

TEST(SyncMessageDefaults, FailedGatheringReportWritesAnEmptyDescription) {
    flatbuffers::FlatBufferBuilder builder;
    const auto sdp = builder.CreateString("");
    const auto stream = CreateIceStream(builder, OTHER_PLAYER_ID, sdp);
    // success false is the default and is omitted, while the empty SDP is still written as a
    // zero-length string.
    const auto report = CreateIceSdpRequest(builder, false, stream, ICE_REQUEST_ID).Union();
    const Bytes bytes = finish_sync_message(builder, SYNC_MESSAGE_TYPE_REQUEST_ICE_SDP_STRING, report);

    ASSERT_TRUE(accepted(bytes));
    const auto &request = *root(bytes).message_as_REQUEST_ICE_SDP_STRING();
    EXPECT_FALSE(buffer_surgery::has_field(request, IceSdpRequest::VT_SUCCESS));
    ASSERT_NE(request.stream()->sdp(), nullptr);
    EXPECT_EQ(request.stream()->sdp()->size(), 0U);
}

// --- One round trip per union tag --------------------------------------------------------

void expect_lobby_player(const LobbyPlayer *player, std::int64_t player_id, std::string_view username) {
    // ASSERT_* in a helper returns only from the helper, so the calling test keeps running after a
    // null player, with the failure reported from here.
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->player_id(), player_id);
    EXPECT_EQ(text(player->username()), username);
    EXPECT_EQ(player->level(), LEVEL);
    EXPECT_TRUE(player->is_lobby_owner());
    EXPECT_EQ(player->character_id(), CHARACTER_ID);
    EXPECT_TRUE(player->is_ready());
}

void expect_game_player(const GamePlayer *player, std::int64_t player_id, std::string_view username) {
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->player_id(), player_id);
    EXPECT_EQ(text(player->username()), username);
    EXPECT_EQ(player->level(), LEVEL);
    EXPECT_TRUE(player->is_lobby_owner());
    EXPECT_EQ(player->character_id(), CHARACTER_ID);
    EXPECT_EQ(player->spawn_index(), SPAWN_INDEX);
}

void expect_ice_stream(const IceStream *stream, std::int64_t player_id) {
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->player_id(), player_id);
    EXPECT_EQ(text(stream->sdp()), SDP);
}

// One round-trip row: name becomes the test name, and expect_fields checks the member read from
// the verified message.
struct SyncRoundTrip {
    const char *name;
    SYNC_MESSAGE_TYPE tag;
    std::function<void(const SyncMessage &)> expect_fields;
};

// For tags whose member is an empty table; the test body still asserts that the value is present.
void expect_nothing(const SyncMessage & /*message*/) {}

// One row per tag other than NONE; CoversEveryTagOfTheSchema fails when a schema tag has no row
// here.
const SyncRoundTrip SYNC_ROUND_TRIPS[] = {
    {"WelcomeResponse", SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE,
     [](const SyncMessage &message) {
         EXPECT_EQ(text(message.message_as_RESPONSE_WELCOME_MESSAGE()->version()), GAME_VERSION);
     }},
    {"AuthenticatePlayerRequest", SYNC_MESSAGE_TYPE_REQUEST_AUTHENTICATE_PLAYER,
     [](const SyncMessage &message) {
         const auto *request = message.message_as_REQUEST_AUTHENTICATE_PLAYER();
         EXPECT_EQ(text(request->username()), USERNAME);
         EXPECT_EQ(request->level(), LEVEL);
     }},
    {"AuthenticatePlayerResponse", SYNC_MESSAGE_TYPE_RESPONSE_AUTHENTICATE_PLAYER,
     [](const SyncMessage &message) {
         EXPECT_EQ(message.message_as_RESPONSE_AUTHENTICATE_PLAYER()->player_id(), PLAYER_ID);
     }},
    {"JoinGameRoomRequest", SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM,
     [](const SyncMessage &message) {
         const auto *request = message.message_as_REQUEST_JOIN_ROOM();
         EXPECT_TRUE(request->create_new_room());
         EXPECT_EQ(text(request->game_room_key()), ROOM_KEY);
     }},
    {"PlayerIsAboutToJoinResponse", SYNC_MESSAGE_TYPE_RESPONSE_PLAYER_IS_ABOUT_TO_JOIN,
     [](const SyncMessage &message) {
         const auto *response = message.message_as_RESPONSE_PLAYER_IS_ABOUT_TO_JOIN();
         expect_lobby_player(response->player(), PLAYER_ID, USERNAME);
         EXPECT_EQ(response->ice_request_id(), ICE_REQUEST_ID);
     }},
    {"IcePlayerFailedToJoinGameRoomResponse", SYNC_MESSAGE_TYPE_RESPONSE_ICE_FAIL_JOIN_GAME_ROOM,
     [](const SyncMessage &message) {
         const auto *response = message.message_as_RESPONSE_ICE_FAIL_JOIN_GAME_ROOM();
         expect_lobby_player(response->joining_player(), PLAYER_ID, USERNAME);
         expect_lobby_player(response->failed_because_of(), OTHER_PLAYER_ID, OTHER_USERNAME);
         EXPECT_EQ(text(response->game_room_key()), ROOM_KEY);
         EXPECT_TRUE(response->flag());
     }},
    {"GameRoomSnapshotResponse", SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT,
     [](const SyncMessage &message) {
         const auto *snapshot = message.message_as_RESPONSE_GAME_ROOM_SNAPSHOT();
         EXPECT_EQ(text(snapshot->game_room_key()), ROOM_KEY);
         EXPECT_EQ(snapshot->difficulty(), DIFFICULTY);
         EXPECT_TRUE(snapshot->is_lobby_owner());
         // 2 because the sample builder sets player_count from the size of its two-player vector.
         EXPECT_EQ(snapshot->player_count(), 2);
         ASSERT_NE(snapshot->players(), nullptr);
         ASSERT_EQ(snapshot->players()->size(), 2U);
         // Vector order is the order written: PLAYER_ID first, OTHER_PLAYER_ID second.
         expect_lobby_player(snapshot->players()->Get(0), PLAYER_ID, USERNAME);
         expect_lobby_player(snapshot->players()->Get(1), OTHER_PLAYER_ID, OTHER_USERNAME);
         EXPECT_TRUE(snapshot->joined_room());
     }},
    {"CreateICEStreamsResponse", SYNC_MESSAGE_TYPE_RESPONSE_CREATE_ICE_STREAMS,
     [](const SyncMessage &message) {
         const auto *response = message.message_as_RESPONSE_CREATE_ICE_STREAMS();
         ASSERT_NE(response->player_ids(), nullptr);
         ASSERT_EQ(response->player_ids()->size(), 2U);
         EXPECT_EQ(response->player_ids()->Get(0), PLAYER_ID);
         EXPECT_EQ(response->player_ids()->Get(1), OTHER_PLAYER_ID);
         EXPECT_EQ(response->ice_request_id(), ICE_REQUEST_ID);
     }},
    {"IceSdpRequest", SYNC_MESSAGE_TYPE_REQUEST_ICE_SDP_STRING,
     [](const SyncMessage &message) {
         const auto *request = message.message_as_REQUEST_ICE_SDP_STRING();
         EXPECT_TRUE(request->success());
         expect_ice_stream(request->stream(), OTHER_PLAYER_ID);
         EXPECT_EQ(request->ice_request_id(), ICE_REQUEST_ID);
     }},
    {"IceConnectPlayersResponse", SYNC_MESSAGE_TYPE_RESPONSE_CONNECT_ICE_PLAYERS,
     [](const SyncMessage &message) {
         const auto *response = message.message_as_RESPONSE_CONNECT_ICE_PLAYERS();
         ASSERT_NE(response->streams(), nullptr);
         ASSERT_EQ(response->streams()->size(), 2U);
         expect_ice_stream(response->streams()->Get(0), PLAYER_ID);
         expect_ice_stream(response->streams()->Get(1), OTHER_PLAYER_ID);
         EXPECT_EQ(response->ice_request_id(), ICE_REQUEST_ID);
     }},
    {"IceConnectionStatusRequest", SYNC_MESSAGE_TYPE_REQUEST_ICE_CONNECTION_STATUS,
     [](const SyncMessage &message) {
         const auto *request = message.message_as_REQUEST_ICE_CONNECTION_STATUS();
         EXPECT_EQ(request->player_id(), OTHER_PLAYER_ID);
         EXPECT_TRUE(request->connected());
         EXPECT_EQ(request->ice_request_id(), ICE_REQUEST_ID);
     }},
    {"LeaveGameRoomRequest", SYNC_MESSAGE_TYPE_REQUEST_LEAVE_ROOM, expect_nothing},
    {"GameRoomPlayerStateChangeRequest", SYNC_MESSAGE_TYPE_REQUEST_GAME_ROOM_PLAYER_CHANGE,
     [](const SyncMessage &message) {
         const auto *request = message.message_as_REQUEST_GAME_ROOM_PLAYER_CHANGE();
         expect_lobby_player(request->player(), OTHER_PLAYER_ID, OTHER_USERNAME);
         EXPECT_EQ(request->change(), GameRoomPlayerRequestChange_Character);
     }},
    {"GameRoomPlayerStateChangedResponse", SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED,
     [](const SyncMessage &message) {
         const auto *response = message.message_as_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED();
         expect_lobby_player(response->player(), OTHER_PLAYER_ID, OTHER_USERNAME);
         EXPECT_EQ(response->state(), GameRoomPlayerState_CharacterChanged);
     }},
    {"ChatMessageRequest", SYNC_MESSAGE_TYPE_REQUEST_CHAT_MESSAGE,
     [](const SyncMessage &message) {
         EXPECT_EQ(text(message.message_as_REQUEST_CHAT_MESSAGE()->message()), CHAT_LINE);
     }},
    {"ChatMessageResponse", SYNC_MESSAGE_TYPE_RESPONSE_CHAT_MESSAGE,
     [](const SyncMessage &message) {
         const auto *response = message.message_as_RESPONSE_CHAT_MESSAGE();
         EXPECT_EQ(response->player_id(), PLAYER_ID);
         EXPECT_EQ(text(response->message()), CHAT_LINE);
     }},
    {"DifficultyChangedRequest", SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED,
     [](const SyncMessage &message) {
         EXPECT_EQ(message.message_as_REQUEST_DIFFICULTY_CHANGED()->difficulty(), DIFFICULTY);
     }},
    {"DifficultyChangedResponse", SYNC_MESSAGE_TYPE_RESPONSE_DIFFICULTY_CHANGED,
     [](const SyncMessage &message) {
         EXPECT_EQ(message.message_as_RESPONSE_DIFFICULTY_CHANGED()->difficulty(), DIFFICULTY);
     }},
    {"StartGameRequest", SYNC_MESSAGE_TYPE_REQUEST_START_GAME, expect_nothing},
    {"MoveToGameScreenResponse", SYNC_MESSAGE_TYPE_RESPONSE_MOVE_TO_GAME_SCREEN,
     [](const SyncMessage &message) {
         const auto *response = message.message_as_RESPONSE_MOVE_TO_GAME_SCREEN();
         ASSERT_NE(response->players(), nullptr);
         ASSERT_EQ(response->players()->size(), 2U);
         expect_game_player(response->players()->Get(0), PLAYER_ID, USERNAME);
         expect_game_player(response->players()->Get(1), OTHER_PLAYER_ID, OTHER_USERNAME);
         EXPECT_EQ(response->difficulty(), DIFFICULTY);
     }},
    {"GameOverRequest", SYNC_MESSAGE_TYPE_REQUEST_GAME_OVER,
     [](const SyncMessage &message) { EXPECT_EQ(message.message_as_REQUEST_GAME_OVER()->score(), SCORE); }},
    {"GameOverResponse", SYNC_MESSAGE_TYPE_RESPONSE_GAME_OVER,
     [](const SyncMessage &message) { EXPECT_EQ(message.message_as_RESPONSE_GAME_OVER()->score(), SCORE); }},
    {"PlayAgainRequest", SYNC_MESSAGE_TYPE_REQUEST_PLAY_AGAIN, expect_nothing},
    {"ResponseError", SYNC_MESSAGE_TYPE_RESPONSE_ERROR,
     [](const SyncMessage &message) {
         const auto *error = message.message_as_RESPONSE_ERROR();
         EXPECT_EQ(error->request_type(), SYNC_MESSAGE_TYPE_REQUEST_START_GAME);
         EXPECT_EQ(error->validator(), Validator_GAME_ROOM_EVERYONE_READY);
     }},
};

// Prints only the row name; the std::function member has nothing printable.
void PrintTo(const SyncRoundTrip &round_trip, std::ostream *out) {
    *out << round_trip.name;
}

class SyncMessageRoundTrip : public testing::TestWithParam<SyncRoundTrip> {};

TEST_P(SyncMessageRoundTrip, VerifiesAndReadsBackEveryField) {
    // Builds a fresh buffer per run from the shared sample values.
    const Bytes bytes = build_sync_message(GetParam().tag);

    ASSERT_TRUE(accepted(bytes));
    // The tag must match before the typed accessor is used, since a message_as_* accessor returns
    // null for any other tag.
    ASSERT_EQ(root(bytes).message_type(), GetParam().tag);
    // Even empty-table members must be present after verification.
    ASSERT_NE(root(bytes).message(), nullptr);
    GetParam().expect_fields(root(bytes));
}

// Row names double as test names, so each must be unique and made only of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(EveryTag, SyncMessageRoundTrip, testing::ValuesIn(SYNC_ROUND_TRIPS),
                         [](const auto &test_case) { return std::string(test_case.param.name); });

TEST(SyncMessageRoundTrip, CoversEveryTagOfTheSchema) {
    // Tags are kept as int so the set compares them by numeric value.
    std::set<int> covered;
    for (const SyncRoundTrip &round_trip : SYNC_ROUND_TRIPS) {
        covered.insert(round_trip.tag);
    }
    // EnumValuesSYNC_MESSAGE_TYPE lists every tag the schema defines, NONE included, which has no
    // sample and is skipped.
    for (const SYNC_MESSAGE_TYPE tag : EnumValuesSYNC_MESSAGE_TYPE()) {
        if (tag != SYNC_MESSAGE_TYPE_NONE) {
            EXPECT_TRUE(covered.contains(tag)) << EnumNameSYNC_MESSAGE_TYPE(tag);
        }
    }
}

// --- What the verifier accepts and rejects -----------------------------------------------

std::size_t union_value_position(const Bytes &bytes) {
    // Position of the root table's union value offset, the field the shifted-struct rows change.
    return buffer_surgery::field_position(bytes, root(bytes), SyncMessage::VT_MESSAGE);
}

Bytes welcome_message() {
    return build_sync_message(SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE);
}

std::size_t version_field_position(const Bytes &bytes) {
    // Position of the WelcomeResponse's offset field that leads to its version string.
    return buffer_surgery::field_position(bytes, *root(bytes).message_as_RESPONSE_WELCOME_MESSAGE(),
                                          WelcomeResponse::VT_VERSION);
}

std::size_t version_length_position(const Bytes &bytes) {
    // The string's own position, where its 4-byte length comes before the characters.
    const auto *version = root(bytes).message_as_RESPONSE_WELCOME_MESSAGE()->version();
    return buffer_surgery::position_of(bytes, version);
}

// A message whose member is any table, under any tag.
Bytes chat_table_under_tag(std::uint8_t tag) {
    flatbuffers::FlatBufferBuilder builder;
    const auto line = builder.CreateString(CHAT_LINE.data(), CHAT_LINE.size());
    const auto table = CreateChatMessageRequest(builder, line).Union();
    // Casting the byte lets the tag be any value from 0 to 255, including ones the enum does not
    // name.
    return finish_sync_message(builder, static_cast<SYNC_MESSAGE_TYPE>(tag), table);
}

// The connection status request with spare bytes after it, its struct moved by delta bytes.
Bytes connection_status_with_struct_shifted_by(std::int64_t delta) {
    // The struct is the first thing the builder writes, so it fills the last 24 bytes of the
    // finished buffer.
    Bytes bytes = build_sync_message(SYNC_MESSAGE_TYPE_REQUEST_ICE_CONNECTION_STATUS);
    // Sixteen spare zero bytes give the shifted struct room inside the buffer, so the rows
    // shifting by 8 and by 4 differ only in alignment.
    bytes.resize(bytes.size() + 16, 0);
    buffer_surgery::shift_offset(bytes, union_value_position(bytes), delta);
    return bytes;
}

struct CraftedSyncBuffer {
    const char *name;
    // Builds a fresh buffer on each call, so one row's edits never reach another.
    std::function<Bytes()> make;
    bool accepted;
};

// Each row pairs a buffer with the verifier's verdict. The three struct-valued tags, authenticate
// response, connection status and difficulty changed, are rejected with their value missing, while
// the table-valued snapshot is accepted without one; a chat table under the leave tag or under
// tags 25 and 200 is accepted, as is a state value of 57.
const CraftedSyncBuffer CRAFTED_SYNC_BUFFERS[] = {
    {"ElevenBytes",
     [] {
         Bytes bytes = welcome_message();
         // A full welcome message cut to its first 11 bytes.
         bytes.resize(11);
         return bytes;
     },
     false},
    {"TwelveByteRootWithoutFields",
     [] { return Bytes{0x08, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00}; }, true},
    {"RootOffsetZero",
     [] {
         Bytes bytes = welcome_message();
         // Overwrites the root offset in the first four bytes with 0.
         buffer_surgery::write_u32(bytes, 0, 0);
         return bytes;
     },
     false},
    {"AuthenticateResponseWithoutValue",
     [] { return sync_message_without_value(SYNC_MESSAGE_TYPE_RESPONSE_AUTHENTICATE_PLAYER); }, false},
    {"ConnectionStatusWithoutValue",
     [] { return sync_message_without_value(SYNC_MESSAGE_TYPE_REQUEST_ICE_CONNECTION_STATUS); }, false},
    {"DifficultyChangedWithoutValue",
     [] { return sync_message_without_value(SYNC_MESSAGE_TYPE_RESPONSE_DIFFICULTY_CHANGED); }, false},
    {"ConnectionStatusAlignedToEight", [] { return connection_status_with_struct_shifted_by(8); }, true},
    {"ConnectionStatusMisaligned", [] { return connection_status_with_struct_shifted_by(4); }, false},
    {"ConnectionStatusEndingPastTheBuffer",
     [] {
         Bytes bytes = build_sync_message(SYNC_MESSAGE_TYPE_REQUEST_ICE_CONNECTION_STATUS);
         // Cutting 8 bytes off the end leaves the struct, which fills the last 24 bytes, running
         // past the buffer.
         bytes.resize(bytes.size() - 8);
         return bytes;
     },
     false},
    {"SnapshotWithoutValue", [] { return sync_message_without_value(SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT); },
     true},
    {"LeaveRequestCarryingExtraFields", [] { return chat_table_under_tag(SYNC_MESSAGE_TYPE_REQUEST_LEAVE_ROOM); },
     true},
    {"TagTwentyFiveWithValue", [] { return chat_table_under_tag(25); }, true},
    {"TagTwoHundredWithValue", [] { return chat_table_under_tag(200); }, true},
    {"StateChangedWithUnknownState",
     [] {
         flatbuffers::FlatBufferBuilder builder;
         // Only the id is given, so every other player field keeps its default.
         const auto player = CreateLobbyPlayer(builder, PLAYER_ID);
         // 57 is not checked against the enum's values by the verifier, and this row expects
         // acceptance.
         const auto changed =
             CreateGameRoomPlayerStateChangedResponse(builder, player, static_cast<GameRoomPlayerState>(57));
         return finish_sync_message(builder, SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED,
                                    changed.Union());
     },
     true},
    {"StringWithoutTerminator",
     [] {
         Bytes bytes = welcome_message();
         const std::size_t length = version_length_position(bytes);
         // Overwrites the zero after the characters: with the length at L and characters from L+4,
         // a length of n puts the terminator at L+4+n.
         bytes[length + 4 + buffer_surgery::read_u32(bytes, length)] = 'x';
         return bytes;
     },
     false},
    {"StringLongerThanTheBuffer",
     [] {
         Bytes bytes = welcome_message();
         // Sets the string length to the whole buffer size, which cannot fit after the length
         // field.
         buffer_surgery::write_u32(bytes, version_length_position(bytes), static_cast<std::uint32_t>(bytes.size()));
         return bytes;
     },
     false},
    {"StringOffsetZero",
     [] {
         Bytes bytes = welcome_message();
         // An offset of 0 would point the field at itself, and the row expects rejection.
         buffer_surgery::write_u32(bytes, version_field_position(bytes), 0);
         return bytes;
     },
     false},
    {"StringOffsetPastTheEnd",
     [] {
         Bytes bytes = welcome_message();
         const std::size_t field = version_field_position(bytes);
         // Points the field exactly at the end: a field at position 40 in a 64-byte buffer gets
         // 24, reaching byte 64, one past the last byte.
         buffer_surgery::write_u32(bytes, field, static_cast<std::uint32_t>(bytes.size() - field));
         return bytes;
     },
     false},
    {"VectorOfLongsPastTheEnd",
     [] {
         Bytes bytes = build_sync_message(SYNC_MESSAGE_TYPE_RESPONSE_CREATE_ICE_STREAMS);
         const auto *ids = root(bytes).message_as_RESPONSE_CREATE_ICE_STREAMS()->player_ids();
         buffer_surgery::shift_offset(bytes, buffer_surgery::position_of(bytes, ids), 1);
         return bytes;
     },
     false},
    // The verifier checks a vector's bounds, not its elements' alignment: readers copy
    // each id out before reading it.
    {"PlayerIdsOffTheirEightByteBoundary",
     [] {
         Bytes bytes = build_sync_message(SYNC_MESSAGE_TYPE_RESPONSE_CREATE_ICE_STREAMS);
         const auto &response = *root(bytes).message_as_RESPONSE_CREATE_ICE_STREAMS();
         buffer_surgery::move_vector_elements_off_eight(
             bytes, buffer_surgery::field_position(bytes, response, CreateICEStreamsResponse::VT_PLAYER_IDS),
             sizeof(std::int64_t));
         return bytes;
     },
     true},
    {"PlayerInSnapshotWithBrokenName",
     [] {
         Bytes bytes = build_sync_message(SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT);
         // The second player of the snapshot, reached through the players vector, so rejection
         // shows the verifier checks tables inside vectors too.
         const auto *name = root(bytes).message_as_RESPONSE_GAME_ROOM_SNAPSHOT()->players()->Get(1)->username();
         const std::size_t length = buffer_surgery::position_of(bytes, name);
         // Same terminator overwrite as StringWithoutTerminator, with name->size() as the length.
         bytes[length + 4 + name->size()] = 'x';
         return bytes;
     },
     false},
};

void PrintTo(const CraftedSyncBuffer &crafted, std::ostream *out) {
    *out << crafted.name;
}

class CraftedSyncMessage : public testing::TestWithParam<CraftedSyncBuffer> {};

TEST_P(CraftedSyncMessage, VerifierDecides) {
    // make() runs here, once per test run.
    EXPECT_EQ(accepted(GetParam().make()), GetParam().accepted);
}

// Row names become test names, as in the round-trip suite.
INSTANTIATE_TEST_SUITE_P(Table, CraftedSyncMessage, testing::ValuesIn(CRAFTED_SYNC_BUFFERS),
                         [](const auto &test_case) { return std::string(test_case.param.name); });

TEST(CraftedSyncMessage, UnknownStateReadsBackAsItsRawValue) {
    flatbuffers::FlatBufferBuilder builder;
    const auto player = CreateLobbyPlayer(builder, PLAYER_ID);
    const auto changed =
        CreateGameRoomPlayerStateChangedResponse(builder, player, static_cast<GameRoomPlayerState>(57));
    const Bytes bytes =
        finish_sync_message(builder, SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED, changed.Union());

    ASSERT_TRUE(accepted(bytes));
    // The value reads back as raw 57; nothing maps it to a named state.
    EXPECT_EQ(root(bytes).message_as_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED()->state(), 57);
}

TEST(CraftedSyncMessage, RootWithoutFieldsReadsAsTagNoneWithoutValue) {
    const Bytes bytes = {0x08, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00};

    ASSERT_TRUE(accepted(bytes));
    // A root table with no fields reads back the default tag NONE and a null value, and the
    // verifier accepts it.
    EXPECT_EQ(root(bytes).message_type(), SYNC_MESSAGE_TYPE_NONE);
    EXPECT_EQ(root(bytes).message(), nullptr);
}

} // namespace
