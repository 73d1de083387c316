/*
 * Checks the game-message wire format along the receive path: two byte-exact messages, the layout
 * of structs with padding, one round trip for each union tag, and a table of crafted buffers with
 * the verdict the verifier must give. Buffers come from the sample builders or from a valid sample
 * edited with buffer_surgery. as_view hands them to IncomingMessage without a copy, and
 * deserialise decides before get_message is read. Both parameter tables carry a name that PrintTo
 * and the instantiation name generator use. CoversEveryTagOfTheSchema ties the round-trip table to
 * the schema's tag enum.
 */
#include "buffer_surgery.h"
#include "multiplayer/events/incoming_message.h"
#include "sample_messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

namespace {

using buffer_surgery::Bytes;
using namespace wire_samples;

// The view points into the vector's storage, so it stays valid only while bytes lives and is not
// resized; every caller keeps the vector alive for the whole test.
std::string_view as_view(const Bytes &bytes) {
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

// The received-message path: copy into an envelope, verify there.
bool accepted(const Bytes &bytes) {
    // A fresh envelope per call, so only the bool verdict escapes and no state carries over
    // between checks.
    IncomingMessage message(PLAYER_ID, ICE_REQUEST_ID, as_view(bytes));
    return message.deserialise();
}

// GetGameMessage reads without verifying, so this is called only on buffers a test has just built
// or that accepted() has passed; the helpers that edit bytes call it before their edits.
const flatice::GameMessage &root(const Bytes &bytes) {
    return *flatice::GetGameMessage(bytes.data());
}

// member can be any generated struct, and the tag is not checked against it, which lets crafted
// cases pair a score struct with tags 0, 11 or 200; CreateStruct writes it inline and Union()
// turns the offset into a union value.
Bytes game_message_with_struct(std::uint8_t tag, const auto &member) {
    flatbuffers::FlatBufferBuilder builder;
    const auto value = builder.CreateStruct(member).Union();
    return finish_game_message(builder, tag, value);
}

// Passes 0 as the union value, so the message has a tag and no member; the test at the end expects
// message_as_* to return null for such a buffer.
Bytes game_message_without_value(std::uint8_t tag) {
    flatbuffers::FlatBufferBuilder builder;
    return finish_game_message(builder, tag, 0);
}

// --- Byte layouts fixed by the protocol --------------------------------------------------

TEST(GameMessageBytes, ScoreUpdateIsTheDocumentedTwentyEightBytes) {
    // Worked trace: the root offset 12 lands on the table at byte 12, whose word 8 is subtracted
    // to reach the vtable at byte 4; the union value offset 8, stored at byte 16, points forward
    // to the score at 24, giving 28 bytes in all.
    const Bytes expected = {
        0x0c, 0x00, 0x00, 0x00,                         // root offset
        0x08, 0x00, 0x0c, 0x00, 0x0b, 0x00, 0x04, 0x00, // vtable
        0x08, 0x00, 0x00, 0x00,                         // table: back to its vtable
        0x08, 0x00, 0x00, 0x00,                         // union value offset
        0x00, 0x00, 0x00, 0x09,                         // padding, tag
        0x07, 0x00, 0x00, 0x00,                         // score
    };

    // The builder must match byte for byte, so any change in field order, padding or alignment in
    // the generated code fails here first.
    const Bytes bytes =
        game_message_with_struct(flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED, flatice::GameScoreUpdated(7));

    EXPECT_EQ(bytes, expected);
    // Verified from expected rather than from bytes, so the hand-written layout is shown to pass
    // the receive path even when the builder comparison fails.
    IncomingMessage message(PLAYER_ID, ICE_REQUEST_ID, as_view(expected));
    ASSERT_TRUE(message.deserialise());
    EXPECT_EQ(message.get_message()->message_type(), 9);
    EXPECT_EQ(message.get_message()->message_as_GAME_SCORE_UPDATED()->score(), 7);
}

// Heartbeat has 8-byte alignment (static_assert below), so its 16 bytes must start at byte 24, a
// multiple of 8; the padding before the tag keeps the union value offset at 8, which reaches byte
// 24 and ends the buffer at 40.
TEST(GameMessageBytes, HeartbeatIsFortyBytesWithItsStructOnAnEightByteBoundary) {
    const Bytes expected = {
        0x0c, 0x00, 0x00, 0x00,                         // root offset
        0x08, 0x00, 0x0c, 0x00, 0x0b, 0x00, 0x04, 0x00, // vtable
        0x08, 0x00, 0x00, 0x00,                         // table: back to its vtable
        0x08, 0x00, 0x00, 0x00,                         // union value offset
        0x00, 0x00, 0x00, 0x01,                         // padding, tag
        0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // player id
        0x7b, 0x68, 0xe5, 0xcf, 0x8b, 0x01, 0x00, 0x00, // timestamp in ms
    };

    const Bytes bytes =
        game_message_with_struct(flatice::GAME_MESSAGE_TYPE_HEARTBEAT, flatice::Heartbeat(7, 1'700'000'000'123));

    EXPECT_EQ(bytes, expected);
    EXPECT_TRUE(accepted(bytes));
}

// Field offsets and zeroed padding of the structs whose layout has holes.
template <typename Struct> Bytes raw_bytes(const Struct &value) {
    // Copies the whole object representation, padding included; the zero checks below therefore
    // test that the generated constructors clear their padding bytes.
    Bytes bytes(sizeof(Struct));
    std::memcpy(bytes.data(), &value, sizeof(Struct));
    return bytes;
}

// The static_asserts fail at compile time, before any runtime check; the index checks below assume
// little-endian storage, reading the low byte of each id at its first offset.
TEST(GameMessageBytes, StructsHaveTheirDocumentedSizesOffsetsAndZeroPadding) {
    static_assert(sizeof(flatice::Vector3) == 12 && alignof(flatice::Vector3) == 4);
    static_assert(sizeof(flatice::Vector2) == 8 && alignof(flatice::Vector2) == 4);
    static_assert(sizeof(flatice::Heartbeat) == 16 && alignof(flatice::Heartbeat) == 8);
    static_assert(sizeof(flatice::PlayerActioned) == 32 && alignof(flatice::PlayerActioned) == 4);
    static_assert(sizeof(flatice::EnemyDied) == 8 && alignof(flatice::EnemyDied) == 8);
    static_assert(sizeof(flatice::FallingSpearSpawned) == 24);
    static_assert(sizeof(flatice::GoldSpawned) == 24 && alignof(flatice::GoldSpawned) == 8);
    static_assert(sizeof(flatice::GoldCollected) == 8);
    static_assert(sizeof(flatice::GameScoreUpdated) == 4);
    static_assert(sizeof(flatice::HeartbeatPlayerDisconnected) == 8);
    static_assert(sizeof(flatice::EnemyLocation) == 40 && alignof(flatice::EnemyLocation) == 8);

    const flatice::Vector3 ones{1.0F, 1.0F, 1.0F};
    const Bytes one_float = {0x00, 0x00, 0x80, 0x3f};

    // EnemyLocation: id at 0, the field holding 2 at 8, the bool at 12, three zero bytes to 16,
    // target id at 16, then a 12-byte Vector3 at 24 whose last float sits at 32, and four zero
    // bytes that pad the size to 40 for 8-byte alignment.
    const Bytes enemy = raw_bytes(flatice::EnemyLocation(0x11, 2, true, 0x22, ones));
    EXPECT_EQ(enemy[0], 0x11);
    EXPECT_EQ(enemy[8], 2);
    EXPECT_EQ(enemy[12], 1);
    EXPECT_EQ(Bytes(enemy.begin() + 13, enemy.begin() + 16), Bytes(3, 0));
    EXPECT_EQ(enemy[16], 0x22);
    EXPECT_EQ(Bytes(enemy.begin() + 32, enemy.begin() + 36), one_float);
    EXPECT_EQ(Bytes(enemy.begin() + 36, enemy.end()), Bytes(4, 0));

    // PlayerActioned: two Vector3 fill bytes 0 to 24, y_rotation at 24, the two bools at 28 and
    // 29, and two zero bytes padding to 32.
    const Bytes actioned = raw_bytes(flatice::PlayerActioned(ones, ones, 1.0F, false, true));
    EXPECT_EQ(Bytes(actioned.begin() + 24, actioned.begin() + 28), one_float);
    EXPECT_EQ(actioned[28], 0);
    EXPECT_EQ(actioned[29], 1);
    EXPECT_EQ(Bytes(actioned.begin() + 30, actioned.end()), Bytes(2, 0));

    // GoldSpawned: the 8-byte id at 0, the Vector3 from 8 to 20, and four zero bytes padding to
    // 24.
    const Bytes gold = raw_bytes(flatice::GoldSpawned(0x33, ones));
    EXPECT_EQ(gold[0], 0x33);
    EXPECT_EQ(Bytes(gold.begin() + 8, gold.begin() + 12), one_float);
    EXPECT_EQ(Bytes(gold.begin() + 20, gold.end()), Bytes(4, 0));
}

// --- One round trip per union tag --------------------------------------------------------

void expect_vector3(const flatice::Vector3 &actual, const flatice::Vector3 &expected) {
    EXPECT_EQ(actual.x(), expected.x());
    EXPECT_EQ(actual.y(), expected.y());
    EXPECT_EQ(actual.z(), expected.z());
}

// One entry per union tag: tag selects the sample that build_game_message writes, and
// expect_fields checks the already verified message.
struct GameRoundTrip {
    const char *name;
    flatice::GAME_MESSAGE_TYPE tag;
    std::function<void(const flatice::GameMessage &)> expect_fields;
};

// ASSERT_* inside these lambdas returns only from the lambda, not from the test, so a null vector
// stops that entry's field checks while the rest of the test goes on.
const GameRoundTrip GAME_ROUND_TRIPS[] = {
    {"Heartbeat", flatice::GAME_MESSAGE_TYPE_HEARTBEAT,
     [](const flatice::GameMessage &message) {
         const auto *heartbeat = message.message_as_HEARTBEAT();
         EXPECT_EQ(heartbeat->player_id(), PLAYER_ID);
         EXPECT_EQ(heartbeat->timestamp_ms(), TIMESTAMP_MS);
     }},
    {"VoiceMessage", flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE,
     [](const flatice::GameMessage &message) {
         const auto *data = message.message_as_VOICE_MESSAGE()->data();
         ASSERT_NE(data, nullptr);
         EXPECT_EQ(Bytes(data->begin(), data->end()), Bytes(VOICE_FRAME.begin(), VOICE_FRAME.end()));
     }},
    {"PlayerActioned", flatice::GAME_MESSAGE_TYPE_PLAYER_ACTIONED,
     [](const flatice::GameMessage &message) {
         const auto *actioned = message.message_as_PLAYER_ACTIONED();
         expect_vector3(actioned->position(), POSITION);
         expect_vector3(actioned->velocity(), VELOCITY);
         EXPECT_EQ(actioned->y_rotation(), Y_ROTATION);
         EXPECT_TRUE(actioned->is_using_primary_skill());
         EXPECT_FALSE(actioned->is_using_secondary_skill());
     }},
    {"EnemyLocations", flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS,
     [](const flatice::GameMessage &message) {
         const auto *locations = message.message_as_ENEMY_LOCATIONS()->locations();
         ASSERT_NE(locations, nullptr);
         ASSERT_EQ(locations->size(), 2U);
         EXPECT_EQ(locations->Get(0)->id(), ENEMY_ID);
         EXPECT_EQ(locations->Get(0)->type(), ENEMY_TYPE);
         EXPECT_TRUE(locations->Get(0)->is_alive());
         EXPECT_EQ(locations->Get(0)->target_player_id(), PLAYER_ID);
         expect_vector3(locations->Get(0)->position(), POSITION);
         EXPECT_EQ(locations->Get(1)->id(), OTHER_ENEMY_ID);
         EXPECT_FALSE(locations->Get(1)->is_alive());
         EXPECT_EQ(locations->Get(1)->target_player_id(), 0);
     }},
    {"EnemyDied", flatice::GAME_MESSAGE_TYPE_ENEMY_DIED,
     [](const flatice::GameMessage &message) { EXPECT_EQ(message.message_as_ENEMY_DIED()->enemy_id(), ENEMY_ID); }},
    {"FallingSpearSpawned", flatice::GAME_MESSAGE_TYPE_FALLING_SPEAR_SPAWNED,
     [](const flatice::GameMessage &message) {
         const auto *spear = message.message_as_FALLING_SPEAR_SPAWNED();
         EXPECT_EQ(spear->spear_id(), SPEAR_ID);
         EXPECT_EQ(spear->player_id(), PLAYER_ID);
         EXPECT_EQ(spear->enemy_id(), ENEMY_ID);
     }},
    {"GoldSpawned", flatice::GAME_MESSAGE_TYPE_GOLD_SPAWNED,
     [](const flatice::GameMessage &message) {
         const auto *gold = message.message_as_GOLD_SPAWNED();
         EXPECT_EQ(gold->gold_id(), GOLD_ID);
         expect_vector3(gold->position(), POSITION);
     }},
    {"GoldCollected", flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED,
     [](const flatice::GameMessage &message) { EXPECT_EQ(message.message_as_GOLD_COLLECTED()->gold_id(), GOLD_ID); }},
    {"GameScoreUpdated", flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED,
     [](const flatice::GameMessage &message) { EXPECT_EQ(message.message_as_GAME_SCORE_UPDATED()->score(), SCORE); }},
    {"HeartbeatPlayerDisconnected", flatice::GAME_MESSAGE_TYPE_HEARTBEAT_PLAYER_DISCONNECTED,
     [](const flatice::GameMessage &message) {
         EXPECT_EQ(message.message_as_HEARTBEAT_PLAYER_DISCONNECTED()->player_id(), OTHER_PLAYER_ID);
     }},
};

// Found by argument-dependent lookup, so gtest prints the entry's name in failure output instead
// of dumping the struct's bytes.
void PrintTo(const GameRoundTrip &round_trip, std::ostream *out) {
    *out << round_trip.name;
}

class GameMessageRoundTrip : public testing::TestWithParam<GameRoundTrip> {};

// message() is checked for null first because every expect_fields lambda dereferences the result
// of its message_as_* accessor.
TEST_P(GameMessageRoundTrip, VerifiesAndReadsBackEveryField) {
    const Bytes bytes = build_game_message(GetParam().tag);
    IncomingMessage message(PLAYER_ID, ICE_REQUEST_ID, as_view(bytes));

    ASSERT_TRUE(message.deserialise());
    ASSERT_EQ(message.get_message()->message_type(), GetParam().tag);
    ASSERT_NE(message.get_message()->message(), nullptr);
    GetParam().expect_fields(*message.get_message());
}

// gtest needs each generated name to be unique and made only of letters, digits and underscores,
// so every new entry needs a name that follows this rule.
INSTANTIATE_TEST_SUITE_P(EveryTag, GameMessageRoundTrip, testing::ValuesIn(GAME_ROUND_TRIPS),
                         [](const auto &test_case) { return std::string(test_case.param.name); });

// NONE is excluded because it carries no member; a tag added to the schema without a
// GAME_ROUND_TRIPS entry fails here, printing its enum name.
TEST(GameMessageRoundTrip, CoversEveryTagOfTheSchema) {
    std::set<int> covered;
    for (const GameRoundTrip &round_trip : GAME_ROUND_TRIPS) {
        covered.insert(round_trip.tag);
    }
    for (const flatice::GAME_MESSAGE_TYPE tag : flatice::EnumValuesGAME_MESSAGE_TYPE()) {
        if (tag != flatice::GAME_MESSAGE_TYPE_NONE) {
            EXPECT_TRUE(covered.contains(tag)) << flatice::EnumNameGAME_MESSAGE_TYPE(tag);
        }
    }
}

// An empty but present vector reads back as non-null with size 0; this is different from a missing
// field or missing table, which reads as null.
TEST(GameMessageRoundTrip, EmptyEnemyListIsStillWrittenAsAVector) {
    flatbuffers::FlatBufferBuilder builder;
    const auto locations = builder.CreateVectorOfStructs(std::vector<flatice::EnemyLocation>());
    const auto table = flatice::CreateEnemyLocations(builder, locations).Union();
    const Bytes bytes = finish_game_message(builder, flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS, table);

    ASSERT_TRUE(accepted(bytes));
    const auto *read_back = root(bytes).message_as_ENEMY_LOCATIONS()->locations();
    ASSERT_NE(read_back, nullptr);
    EXPECT_EQ(read_back->size(), 0U);
}

// --- What the verifier accepts and rejects -----------------------------------------------

Bytes heartbeat_message() {
    return build_game_message(flatice::GAME_MESSAGE_TYPE_HEARTBEAT);
}

// Position of the root table's union value offset; field_position throws logic_error when the
// table does not carry it.
std::size_t union_value_position(const Bytes &bytes) {
    return buffer_surgery::field_position(bytes, root(bytes), flatice::GameMessage::VT_MESSAGE);
}

// The heartbeat with spare bytes after it, its struct moved by delta bytes.
Bytes heartbeat_with_struct_shifted_by(std::int64_t delta) {
    // The 16 spare zero bytes let a 16-byte struct moved by up to 16 still end inside the buffer;
    // a move of 8 keeps the Heartbeat's 8-byte alignment, while a move of 4 breaks it.
    Bytes bytes = heartbeat_message();
    bytes.resize(bytes.size() + 16, 0);
    buffer_surgery::shift_offset(bytes, union_value_position(bytes), delta);
    return bytes;
}

// make builds a new buffer for each test; accepted is the expected verdict, checked both as
// deserialise's result and as whether get_message is non-null.
struct CraftedGameBuffer {
    const char *name;
    std::function<Bytes()> make;
    bool accepted;
};

const CraftedGameBuffer CRAFTED_GAME_BUFFERS[] = {
    {"Empty", [] { return Bytes(); }, false},
    {"ElevenBytes",
     [] {
         // Cut to 11 bytes, one fewer than the twelve-byte buffer the next entry expects to pass.
         Bytes bytes = build_game_message(flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED);
         bytes.resize(11);
         return bytes;
     },
     false},
    {"TwelveByteRootWithoutFields",
     [] { return Bytes{0x08, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00, 0x04, 0x00, 0x00, 0x00}; }, true},
    {"RootOffsetZero",
     [] {
         Bytes bytes = heartbeat_message();
         // A root offset of 0 points the root table at the offset word itself.
         buffer_surgery::write_u32(bytes, 0, 0);
         return bytes;
     },
     false},
    {"RootOffsetPastTheEnd",
     [] {
         Bytes bytes = heartbeat_message();
         // Points the root at the first byte past the end.
         buffer_surgery::write_u32(bytes, 0, static_cast<std::uint32_t>(bytes.size()));
         return bytes;
     },
     false},
    {"RootTableMisaligned",
     [] {
         Bytes bytes = heartbeat_message();
         // Adding 2 leaves the root table off its 4-byte alignment.
         buffer_surgery::shift_offset(bytes, 0, 2);
         return bytes;
     },
     false},
    {"VtableBeforeTheBuffer",
     [] {
         Bytes bytes = heartbeat_message();
         const std::size_t table = buffer_surgery::read_u32(bytes, 0);
         // The table's first word is subtracted from the table's position, so table minus (table +
         // 4) puts the vtable four bytes before the start of the buffer.
         buffer_surgery::write_u32(bytes, table, static_cast<std::uint32_t>(table + 4));
         return bytes;
     },
     false},
    {"StructTagWithoutValue", [] { return game_message_without_value(flatice::GAME_MESSAGE_TYPE_HEARTBEAT); }, false},
    {"StructAlignedToEight", [] { return heartbeat_with_struct_shifted_by(8); }, true},
    {"StructMisaligned", [] { return heartbeat_with_struct_shifted_by(4); }, false},
    {"StructEndingPastTheBuffer",
     [] {
         Bytes bytes = heartbeat_message();
         // Drops the final four bytes, cutting into the struct that the heartbeat layout above
         // places at the end.
         bytes.resize(bytes.size() - 4);
         return bytes;
     },
     false},
    {"UnionValueOffsetPastTheEnd",
     [] {
         Bytes bytes = heartbeat_message();
         buffer_surgery::write_u32(bytes, union_value_position(bytes), 0x7fff'0000);
         return bytes;
     },
     false},
    {"VoiceTagWithoutTable", [] { return game_message_without_value(flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE); }, true},
    {"VoiceTableWithoutData",
     [] {
         // A VoiceMessage table with no data field; it is accepted, so readers of data() must
         // handle null.
         flatbuffers::FlatBufferBuilder builder;
         const auto table = flatice::CreateVoiceMessage(builder).Union();
         return finish_game_message(builder, flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE, table);
     },
     true},
    {"VoiceDataLongerThanTheBuffer",
     [] {
         Bytes bytes = build_game_message(flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE);
         const auto *data = root(bytes).message_as_VOICE_MESSAGE()->data();
         // position_of on a vector pointer gives the position of its length word, which is set to
         // the buffer size so the claimed bytes would run past the end.
         buffer_surgery::write_u32(bytes, buffer_surgery::position_of(bytes, data),
                                   static_cast<std::uint32_t>(bytes.size()));
         return bytes;
     },
     false},
    {"EnemyTagWithoutTable", [] { return game_message_without_value(flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS); },
     true},
    {"EnemyCountOneMoreThanHeld",
     [] {
         Bytes bytes = build_game_message(flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS);
         const auto *locations = root(bytes).message_as_ENEMY_LOCATIONS()->locations();
         // The length word of the locations vector; adding 1 claims one more 40-byte element than
         // the buffer holds.
         const std::size_t count = buffer_surgery::position_of(bytes, locations);
         buffer_surgery::shift_offset(bytes, count, 1);
         return bytes;
     },
     false},
    {"EnemyCountOverTheSizeLimit",
     [] {
         Bytes bytes = build_game_message(flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS);
         const auto *locations = root(bytes).message_as_ENEMY_LOCATIONS()->locations();
         buffer_surgery::write_u32(bytes, buffer_surgery::position_of(bytes, locations), 53'687'091);
         return bytes;
     },
     false},
    // The verifier checks a vector's bounds, not its elements' alignment: readers copy
    // each location out before reading it.
    {"EnemyElementsOffTheirEightByteBoundary",
     [] {
         Bytes bytes = build_game_message(flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS);
         const auto &table = *root(bytes).message_as_ENEMY_LOCATIONS();
         // Position of the locations offset inside the EnemyLocations table; the old vector stays
         // in place with nothing pointing to it, while the field is redirected to the copy at the
         // end.
         const std::size_t field = buffer_surgery::field_position(bytes, table, flatice::EnemyLocations::VT_LOCATIONS);
         buffer_surgery::move_vector_elements_off_eight(bytes, field, sizeof(flatice::EnemyLocation));
         return bytes;
     },
     true},
    {"TagNoneWithoutValue", [] { return game_message_without_value(0); }, true},
    {"TagNoneWithValue", [] { return game_message_with_struct(0, flatice::GameScoreUpdated(7)); }, true},
    {"TagElevenWithValue", [] { return game_message_with_struct(11, flatice::GameScoreUpdated(7)); }, true},
    {"TagTwoHundredWithValue", [] { return game_message_with_struct(200, flatice::GameScoreUpdated(7)); }, true},
    {"UnknownTagWithValuePastTheEnd",
     [] {
         // The value offset is set to 0x100 counted from its own field, past the end; the expected
         // rejection means the bounds of the offset are checked even for a tag with no member
         // type, while the unknown tags listed above with an in-bounds value pass.
         Bytes bytes = game_message_with_struct(11, flatice::GameScoreUpdated(7));
         buffer_surgery::write_u32(bytes, union_value_position(bytes), 0x100);
         return bytes;
     },
     false},
};

void PrintTo(const CraftedGameBuffer &crafted, std::ostream *out) {
    *out << crafted.name;
}

class CraftedGameMessage : public testing::TestWithParam<CraftedGameBuffer> {};

// Both checks together require get_message to stay null after a rejection and to be set after
// acceptance.
TEST_P(CraftedGameMessage, VerifierDecides) {
    const Bytes bytes = GetParam().make();
    IncomingMessage message(PLAYER_ID, ICE_REQUEST_ID, as_view(bytes));

    EXPECT_EQ(message.deserialise(), GetParam().accepted);
    EXPECT_EQ(message.get_message() != nullptr, GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Table, CraftedGameMessage, testing::ValuesIn(CRAFTED_GAME_BUFFERS),
                         [](const auto &test_case) { return std::string(test_case.param.name); });

// These tags' members are tables, and a message with the tag but no table still passes, so code
// that applies these messages must null-check the message_as_* result.
TEST(CraftedGameMessage, TagsWithoutMemberReadAsNothingToApply) {
    const Bytes no_voice = game_message_without_value(flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE);
    ASSERT_TRUE(accepted(no_voice));
    EXPECT_EQ(root(no_voice).message_as_VOICE_MESSAGE(), nullptr);

    const Bytes no_enemies = game_message_without_value(flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS);
    ASSERT_TRUE(accepted(no_enemies));
    EXPECT_EQ(root(no_enemies).message_as_ENEMY_LOCATIONS(), nullptr);
}

} // namespace
