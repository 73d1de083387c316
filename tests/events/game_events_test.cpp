/*
 * Checks that each game event writes exactly the reference bytes of its message tag, and that
 * those bytes pass the same verification a receiving coordinator applies. serialise runs an event
 * into a fresh builder and keeps a copy of the finished bytes. received wraps the bytes as an
 * incoming message from a peer, and verified_root runs the flatbuffers verifier and hands back the
 * root table. A parameterised suite builds one event per kind from the shared sample values.
 * Further tests pin exact sizes, zeroed padding, an empty enemy list, a full-length voice frame,
 * and bit-exact vector conversion.
 */
#include "buffer_surgery.h"
#include "multiplayer/events/enemy_died.h"
#include "multiplayer/events/enemy_locations_event.h"
#include "multiplayer/events/falling_spear_spawned.h"
#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/gold_collected.h"
#include "multiplayer/events/gold_spawned.h"
#include "multiplayer/events/heartbeat_event.h"
#include "multiplayer/events/heartbeat_player_disconnected.h"
#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/no_event.h"
#include "multiplayer/events/player_actioned_event.h"
#include "multiplayer/events/voice_message_event.h"
#include "sample_messages.h"

#include <flatbuffers/verifier.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using buffer_surgery::Bytes;
using game_events::GameEvent;
using namespace wire_samples;

// The bytes are copied out because they live inside the builder, which is destroyed when this
// function returns.
Bytes serialise(const GameEvent &event) {
    flatbuffers::FlatBufferBuilder builder;
    const auto [data, size] = event.serialise(builder);
    // The pair must name the builder's whole finished buffer.
    EXPECT_EQ(data, builder.GetBufferPointer());
    // A pair that covered only part of the buffer, or pointed elsewhere, would make every byte
    // comparison below meaningless.
    EXPECT_EQ(size, builder.GetSize());
    return Bytes(data, data + size);
}

// A received copy of the bytes, verified as the coordinator verifies it.
IncomingMessage received(const Bytes &bytes) {
    IncomingMessage message(PLAYER_ID, ICE_REQUEST_ID,
                            std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    // EXPECT rather than ASSERT, so the message is still returned on failure; callers guard with
    // their own null checks on get_message.
    EXPECT_TRUE(message.deserialise());
    return message;
}

// The root inside the bytes themselves, once the peers' verifier accepts them.
const flatice::GameMessage &verified_root(const Bytes &bytes) {
    // The verifier checks every offset against the buffer bounds before GetGameMessage follows
    // them.
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    EXPECT_TRUE(flatice::VerifyGameMessageBuffer(verifier));
    // The reference points into the caller's bytes, so it is valid only while that Bytes object
    // lives.
    return *flatice::GetGameMessage(bytes.data());
}

// Converts the samples' wire vectors to engine vectors, so each event is built from the same
// values its reference message holds.
godot::Vector3 engine_vector(const flatice::Vector3 &vector) {
    return GameEvent::deserialise_vector3(vector);
}

// size must not exceed the frame's buffer; VoiceFrameIsCopiedWhole passes exactly MAX_PACKET_SIZE
// bytes.
OpusData voice_frame(const std::uint8_t *bytes, std::size_t size) {
    OpusData frame;
    std::memcpy(frame.get_data(), bytes, size);
    frame.set_size(static_cast<std::int32_t>(size));
    return frame;
}

// One event kind, built with the values of the reference message of its tag.
struct EventCase {
    // Also used as the suffix of each instantiated test's name.
    const char *name;
    // Builds a fresh event on every call, so no test shares or mutates another's instance.
    std::function<std::unique_ptr<GameEvent>()> make;
    // The tag whose reference message the event's bytes must equal.
    flatice::GAME_MESSAGE_TYPE tag;
};

// Test listings name the case, not its bytes.
void PrintTo(const EventCase &c, std::ostream *out) {
    *out << c.name;
}


const std::vector<EventCase> &event_cases() {
    using namespace flatice;
    // Built once on the first call and reused by INSTANTIATE_TEST_SUITE_P.
    static const std::vector<EventCase> cases = {
        {"Heartbeat", [] { return std::make_unique<game_events::HeartbeatEvent>(PLAYER_ID, TIMESTAMP_MS); },
         GAME_MESSAGE_TYPE_HEARTBEAT},
        {"VoiceMessage",
         [] {
             return std::make_unique<game_events::VoiceMessageEvent>(
                 voice_frame(VOICE_FRAME.data(), VOICE_FRAME.size()));
         },
         GAME_MESSAGE_TYPE_VOICE_MESSAGE},
        {"PlayerActioned",
         [] {
             auto event = std::make_unique<game_events::PlayerActionedEvent>();
             // Each setter returns the event, so the whole action is filled in one chain.
             event->set_position(engine_vector(POSITION))
                 .set_velocity(engine_vector(VELOCITY))
                 .set_y_rotation(Y_ROTATION)
                 .set_is_using_primary_skill(true)
                 .set_is_using_secondary_skill(false);
             return event;
         },
         GAME_MESSAGE_TYPE_PLAYER_ACTIONED},
        {"EnemyLocations",
         [] {
             std::vector<game_events::EnemyLocation> enemies;
             enemies.push_back(game_events::EnemyLocation(ENEMY_ID)
                                   .set_type(ENEMY_TYPE)
                                   .set_is_alive(true)
                                   .set_target_player_id(PLAYER_ID)
                                   .set_position(engine_vector(POSITION)));
             // The second enemy sets only id, type and position, so the defaults of is_alive and
             // the target player are also compared against the reference.
             enemies.push_back(
                 game_events::EnemyLocation(OTHER_ENEMY_ID).set_type(ENEMY_TYPE).set_position(engine_vector(POSITION)));
             return std::make_unique<game_events::EnemyLocationsEvent>(std::move(enemies));
         },
         GAME_MESSAGE_TYPE_ENEMY_LOCATIONS},
        {"EnemyDied", [] { return std::make_unique<game_events::EnemyDied>(ENEMY_ID); }, GAME_MESSAGE_TYPE_ENEMY_DIED},
        {"FallingSpearSpawned",
         [] { return std::make_unique<game_events::FallingSpearSpawned>(SPEAR_ID, PLAYER_ID, ENEMY_ID); },
         GAME_MESSAGE_TYPE_FALLING_SPEAR_SPAWNED},
        {"GoldSpawned", [] { return std::make_unique<game_events::GoldSpawned>(GOLD_ID, engine_vector(POSITION)); },
         GAME_MESSAGE_TYPE_GOLD_SPAWNED},
        {"GoldCollected", [] { return std::make_unique<game_events::GoldCollected>(GOLD_ID); },
         GAME_MESSAGE_TYPE_GOLD_COLLECTED},
        {"GameScoreUpdated", [] { return std::make_unique<game_events::GameScoreUpdated>(SCORE); },
         GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED},
        {"HeartbeatPlayerDisconnected",
         [] { return std::make_unique<game_events::HeartbeatPlayerDisconnected>(OTHER_PLAYER_ID); },
         GAME_MESSAGE_TYPE_HEARTBEAT_PLAYER_DISCONNECTED},
    };
    return cases;
}

class GameEventKind : public ::testing::TestWithParam<EventCase> {};

// The reference messages are written in the order the peers' byte layout fixes (member, then
// the root with the tag first and the value only when non-zero), so every byte must agree.
TEST_P(GameEventKind, WritesTheReferenceBytesOfItsTag) {
    // The unique_ptr from make() is a temporary that lives until the end of this full expression,
    // which covers the serialise call.
    const Bytes bytes = serialise(*GetParam().make());
    // Compares the whole buffer, padding included, not only the decoded fields.
    EXPECT_EQ(bytes, build_game_message(GetParam().tag));
    const IncomingMessage message = received(bytes);
    ASSERT_NE(message.get_message(), nullptr);
    // Confirms the receiving side reads back the same tag the case was built for.
    EXPECT_EQ(message.get_message()->message_type(), GetParam().tag);
}

// The name generator turns each case into a readable suffix, e.g.
// EveryKind/GameEventKind.WritesTheReferenceBytesOfItsTag/Heartbeat.
INSTANTIATE_TEST_SUITE_P(EveryKind, GameEventKind, ::testing::ValuesIn(event_cases()),
                         [](const ::testing::TestParamInfo<EventCase> &kind) { return kind.param.name; });

// Pins the whole 28-byte buffer for a score of 7, so any change in layout or alignment shows here.
TEST(GameEventBytes, ScoreUpdateIsTheTwentyEightByteMessage) {
    const Bytes expected = {0x0c, 0x00, 0x00, 0x00, 0x08, 0x00, 0x0c, 0x00, 0x0b, 0x00, 0x04, 0x00, 0x08, 0x00,
                            0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0x07, 0x00, 0x00, 0x00};
    EXPECT_EQ(serialise(game_events::GameScoreUpdated(7)), expected);
}

TEST(GameEventBytes, HeartbeatIsPaddedToForty) {
    // Only the total is fixed here; the tagged comparison above checks the contents.
    EXPECT_EQ(serialise(game_events::HeartbeatEvent(1, 2)).size(), 40U);
}

// A fresh enemy record: only the id is set, and every padding byte is zero.
TEST(GameEventBytes, FreshEnemyLocationIsTheIdAndZeros) {
    std::vector<game_events::EnemyLocation> enemies = {game_events::EnemyLocation(42)};
    const Bytes bytes = serialise(game_events::EnemyLocationsEvent(std::move(enemies)));
    const auto *table = verified_root(bytes).message_as_ENEMY_LOCATIONS();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->locations(), nullptr);
    ASSERT_EQ(table->locations()->size(), 1U);
    // position_of gives the record's offset within bytes, which is where the 40-byte slice is
    // taken from.
    const std::size_t at = buffer_surgery::position_of(bytes, table->locations()->Get(0));
    // Guards the slice below against reading past the end of the buffer.
    ASSERT_LE(at + 40, bytes.size());
    Bytes expected(40, 0);
    // With id 42 the record should be that single byte followed by 39 zeros; any other set field
    // or non-zero padding breaks the match.
    expected[0] = 42;
    EXPECT_EQ(
        Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 40)),
        expected);
}

TEST(GameEventBytes, EmptyEnemyListStillCarriesItsVector) {
    // Even with no enemies, the receiver must find a locations vector of length zero rather than a
    // missing one.
    const IncomingMessage message = received(serialise(game_events::EnemyLocationsEvent({})));
    ASSERT_EQ(message.get_message()->message_type(), flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS);
    const auto *table = message.get_message()->message_as_ENEMY_LOCATIONS();
    ASSERT_NE(table, nullptr);
    ASSERT_NE(table->locations(), nullptr);
    EXPECT_EQ(table->locations()->size(), 0U);
}

TEST(GameEventBytes, DefaultPlayerActionIsAllZero) {
    const Bytes bytes = serialise(game_events::PlayerActionedEvent());
    const auto *action = verified_root(bytes).message_as_PLAYER_ACTIONED();
    ASSERT_NE(action, nullptr);
    // The 32 bytes from the action's position onward must all be zero for a default-constructed
    // event.
    const std::size_t at = buffer_surgery::position_of(bytes, action);
    ASSERT_LE(at + 32, bytes.size());
    EXPECT_EQ(
        Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin() + static_cast<std::ptrdiff_t>(at + 32)),
        Bytes(32, 0));
}

TEST(GameEventBytes, VoiceFrameIsCopiedWhole) {
    // The largest frame the type allows, so a copy that truncates shows up as a mismatch.
    std::vector<std::uint8_t> frame(OpusData::MAX_PACKET_SIZE);
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // The values wrap modulo 256: i = 37 gives 259, which is stored as 3, so neighbouring
        // bytes differ.
        frame[i] = static_cast<std::uint8_t>(i * 7);
    }
    const IncomingMessage message =
        received(serialise(game_events::VoiceMessageEvent(voice_frame(frame.data(), frame.size()))));
    const auto *voice = message.get_message()->message_as_VOICE_MESSAGE();
    ASSERT_NE(voice, nullptr);
    ASSERT_NE(voice->data(), nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(voice->data()->begin(), voice->data()->end()), frame);
}

TEST(NoEvent, WritesNothing) {
    flatbuffers::FlatBufferBuilder builder;
    const auto [data, size] = game_events::NoEvent().serialise(builder);
    // An event with nothing to send reports a null pointer and size zero, and leaves the builder
    // empty.
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0U);
    EXPECT_EQ(builder.GetSize(), 0U);
}

// Field-for-field copies: no value may be rounded or reordered on the way.
TEST(GameEventVectors, CopyEveryComponentExactly) {
    // The denormal, the maximum and negative zero are values a lossy conversion or a sign drop
    // would alter.
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float huge = std::numeric_limits<float>::max();
    const std::vector<godot::Vector3> vectors = {
        {0.0F, -0.0F, 1.0F}, {tiny, -huge, 0.1F}, {1e-7F, 123456.789F, -3.125F}};
    for (const godot::Vector3 &vector : vectors) {
        const flatice::Vector3 wire = GameEvent::serialise_vector3(vector);
        // memcmp compares bits, so 0.0 and -0.0 count as different here, while == would treat them
        // as equal.
        EXPECT_EQ(std::memcmp(&wire, &vector, sizeof(float) * 3), 0);
        const godot::Vector3 back = GameEvent::deserialise_vector3(wire);
        EXPECT_EQ(std::memcmp(&back, &vector, sizeof(float) * 3), 0);

        // The 2D round trip reuses the y and z of each sample.
        const godot::Vector2 flat(vector.y, vector.z);
        const godot::Vector2 flat_back = GameEvent::deserialise_vector2(GameEvent::serialise_vector2(flat));
        EXPECT_EQ(std::memcmp(&flat_back, &flat, sizeof(float) * 2), 0);
    }
}

} // namespace
