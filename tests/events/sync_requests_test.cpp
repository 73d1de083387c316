/*
 * Tests the wire form of every client sync request. serialise() writes a request into a fresh
 * builder, checks that the returned view is the whole finished buffer and copies out the bytes.
 * verified_root() runs the sync message verifier over those bytes and returns the root. A table of
 * RequestCase rows, one per request kind, feeds two parameterised tests: one reads each request
 * back through the verifier and checks its tag and member, the other shows that a cleared builder
 * gives identical bytes. Further tests inspect raw bytes with buffer_surgery, covering the
 * connection report's struct layout, default scalars left out of the buffer, and requests without
 * fields written as empty tables.
 */
#include "buffer_surgery.h"
#include "sample_messages.h"
#include "sync/events/authentication_request.h"
#include "sync/events/chat_message_request.h"
#include "sync/events/game_difficulty_changed_request.h"
#include "sync/events/game_over_request.h"
#include "sync/events/ice_connection_status.h"
#include "sync/events/ice_sdp_request.h"
#include "sync/events/join_game_room_request.h"
#include "sync/events/leave_game_room_request.h"
#include "sync/events/play_again_request.h"
#include "sync/events/start_game_request.h"

#include <flatbuffers/verifier.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using buffer_surgery::Bytes;
using namespace wire_samples;

// Any request kind can be passed, since every one goes through the SyncEvent base's serialise.
Bytes serialise(const sync_events::SyncEvent &request) {
    flatbuffers::FlatBufferBuilder builder;
    // The view points into the builder's memory, so it is valid only while the builder lives.
    const std::string_view view = request.serialise(builder);
    const auto *data = reinterpret_cast<const std::uint8_t *>(view.data());
    // The view must be the builder's whole finished buffer.
    EXPECT_EQ(data, builder.GetBufferPointer());
    EXPECT_EQ(view.size(), builder.GetSize());
    // The bytes are copied into a vector before the builder is destroyed at return.
    return Bytes(data, data + view.size());
}

// The root of a buffer that passed the server's verifier.
const flatsync::SyncMessage &verified_root(const Bytes &bytes) {
    // A failed verification is a non-fatal expectation, so the root is still returned; it is a
    // reference into bytes and lasts only as long as they do.
    flatbuffers::Verifier verifier(bytes.data(), bytes.size());
    EXPECT_TRUE(flatsync::VerifySyncMessageBuffer(verifier));
    return *flatsync::GetSyncMessage(bytes.data());
}

std::string text(const flatbuffers::String *string) {
    // Keeps a string left out of the buffer ("<absent>") apart from one written as empty ("").
    return string == nullptr ? "<absent>" : string->str();
}

// One request kind: how to build it, the tag it must carry and what its member must hold.
struct RequestCase {
    // Used both as the test-name suffix and as the printed parameter.
    const char *name;
    // Builds a fresh request on each call, so each test gets its own instance.
    std::function<std::unique_ptr<sync_events::SyncEvent>()> make;
    // The union tag the root must carry for this kind.
    flatsync::SYNC_MESSAGE_TYPE tag;
    // Checks the union member under that tag; it may use ASSERT, which ends only this callback.
    std::function<void(const flatsync::SyncMessage &)> check_member;
};

// Test listings name the case, not its bytes.
void PrintTo(const RequestCase &c, std::ostream *out) {
    *out << c.name;
}


const std::vector<RequestCase> &request_cases() {
    using namespace flatsync;
    // A function-local static, built once on first use and shared by the instantiation and every
    // test.
    static const std::vector<RequestCase> cases = {
        {"Authentication",
         [] { return std::make_unique<sync_events::AuthenticationRequest>(std::string(USERNAME), LEVEL); },
         SYNC_MESSAGE_TYPE_REQUEST_AUTHENTICATE_PLAYER,
         [](const SyncMessage &message) {
             const auto *member = message.message_as_REQUEST_AUTHENTICATE_PLAYER();
             ASSERT_NE(member, nullptr);
             EXPECT_EQ(text(member->username()), USERNAME);
             EXPECT_EQ(member->level(), LEVEL);
         }},
        {"JoinExistingRoom",
         [] { return std::make_unique<sync_events::JoinGameRoomRequest>(false, std::string(ROOM_KEY)); },
         SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM,
         [](const SyncMessage &message) {
             const auto *member = message.message_as_REQUEST_JOIN_ROOM();
             ASSERT_NE(member, nullptr);
             // create_new_room is false, its default, so the field is left out of the table
             // entirely.
             EXPECT_FALSE(buffer_surgery::has_field(*member, JoinGameRoomRequest::VT_CREATE_NEW_ROOM));
             EXPECT_EQ(text(member->game_room_key()), ROOM_KEY);
         }},
        {"JoinNewRoom", [] { return std::make_unique<sync_events::JoinGameRoomRequest>(true, std::string(ROOM_KEY)); },
         SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM,
         [](const SyncMessage &message) {
             const auto *member = message.message_as_REQUEST_JOIN_ROOM();
             ASSERT_NE(member, nullptr);
             // When a new room is requested, the key is written as an empty string rather than the
             // given key.
             EXPECT_TRUE(member->create_new_room());
             EXPECT_EQ(text(member->game_room_key()), "");
         }},
        {"IceSdp",
         [] {
             // The full form carries success, the SDP text, the other player's id and the ICE
             // request id.
             return std::make_unique<sync_events::IceSDPRequest>(true, std::string(SDP), OTHER_PLAYER_ID,
                                                                 ICE_REQUEST_ID);
         },
         SYNC_MESSAGE_TYPE_REQUEST_ICE_SDP_STRING,
         [](const SyncMessage &message) {
             const auto *member = message.message_as_REQUEST_ICE_SDP_STRING();
             ASSERT_NE(member, nullptr);
             EXPECT_TRUE(member->success());
             EXPECT_EQ(member->ice_request_id(), ICE_REQUEST_ID);
             ASSERT_NE(member->stream(), nullptr);
             EXPECT_EQ(member->stream()->player_id(), OTHER_PLAYER_ID);
             EXPECT_EQ(text(member->stream()->sdp()), SDP);
         }},
        {"IceSdpWithoutDescription", [] { return std::make_unique<sync_events::IceSDPRequest>(false, 5, 9); },
         SYNC_MESSAGE_TYPE_REQUEST_ICE_SDP_STRING,
         [](const SyncMessage &message) {
             const auto *member = message.message_as_REQUEST_ICE_SDP_STRING();
             ASSERT_NE(member, nullptr);
             EXPECT_FALSE(buffer_surgery::has_field(*member, IceSdpRequest::VT_SUCCESS));
             EXPECT_EQ(member->ice_request_id(), 9);
             ASSERT_NE(member->stream(), nullptr);
             EXPECT_EQ(member->stream()->player_id(), 5);
             // The SDP is present but empty, not absent.
             EXPECT_EQ(text(member->stream()->sdp()), "");
         }},
        {"IceConnectionStatus",
         [] { return std::make_unique<sync_events::IceConnectionStatus>(OTHER_PLAYER_ID, true, ICE_REQUEST_ID); },
         SYNC_MESSAGE_TYPE_REQUEST_ICE_CONNECTION_STATUS,
         [](const SyncMessage &message) {
             const auto *member = message.message_as_REQUEST_ICE_CONNECTION_STATUS();
             ASSERT_NE(member, nullptr);
             EXPECT_EQ(member->player_id(), OTHER_PLAYER_ID);
             EXPECT_TRUE(member->connected());
             EXPECT_EQ(member->ice_request_id(), ICE_REQUEST_ID);
         }},
        {"LeaveGameRoom", [] { return std::make_unique<sync_events::LeaveGameRoomRequest>(); },
         SYNC_MESSAGE_TYPE_REQUEST_LEAVE_ROOM,
         [](const SyncMessage &message) { EXPECT_NE(message.message_as_REQUEST_LEAVE_ROOM(), nullptr); }},
        {"ChatMessage", [] { return std::make_unique<sync_events::ChatMessageRequest>(std::string(CHAT_LINE)); },
         SYNC_MESSAGE_TYPE_REQUEST_CHAT_MESSAGE,
         [](const SyncMessage &message) {
             const auto *member = message.message_as_REQUEST_CHAT_MESSAGE();
             ASSERT_NE(member, nullptr);
             EXPECT_EQ(text(member->message()), CHAT_LINE);
         }},
        {"EmptyChatMessage", [] { return std::make_unique<sync_events::ChatMessageRequest>(std::string()); },
         SYNC_MESSAGE_TYPE_REQUEST_CHAT_MESSAGE,
         [](const SyncMessage &message) {
             const auto *member = message.message_as_REQUEST_CHAT_MESSAGE();
             ASSERT_NE(member, nullptr);
             // An empty chat line is still written as a string, not left out.
             EXPECT_EQ(text(member->message()), "");
         }},
        {"GameDifficultyChanged",
         [] { return std::make_unique<sync_events::GameDifficultyChangedRequest>(DIFFICULTY); },
         SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED,
         [](const SyncMessage &message) {
             const auto *member = message.message_as_REQUEST_DIFFICULTY_CHANGED();
             ASSERT_NE(member, nullptr);
             EXPECT_EQ(member->difficulty(), DIFFICULTY);
         }},
        {"StartGame", [] { return std::make_unique<sync_events::StartGameRequest>(); },
         SYNC_MESSAGE_TYPE_REQUEST_START_GAME,
         [](const SyncMessage &message) { EXPECT_NE(message.message_as_REQUEST_START_GAME(), nullptr); }},
        {"GameOver", [] { return std::make_unique<sync_events::GameOverRequest>(SCORE); },
         SYNC_MESSAGE_TYPE_REQUEST_GAME_OVER,
         [](const SyncMessage &message) {
             const auto *member = message.message_as_REQUEST_GAME_OVER();
             ASSERT_NE(member, nullptr);
             EXPECT_EQ(member->score(), SCORE);
         }},
        {"PlayAgain", [] { return std::make_unique<sync_events::PlayAgainRequest>(); },
         SYNC_MESSAGE_TYPE_REQUEST_PLAY_AGAIN,
         [](const SyncMessage &message) { EXPECT_NE(message.message_as_REQUEST_PLAY_AGAIN(), nullptr); }},
    };
    return cases;
}

class SyncRequest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(SyncRequest, ReadsBackThroughTheVerifier) {
    const Bytes bytes = serialise(*GetParam().make());
    const flatsync::SyncMessage &root = verified_root(bytes);
    // The tag is checked before the member, so a wrong kind fails here rather than by reading a
    // null member.
    EXPECT_EQ(root.message_type(), GetParam().tag);
    GetParam().check_member(root);
}

// The server's builder is reused: what a request writes must not depend on what came before.
TEST_P(SyncRequest, WritesTheSameBytesIntoAClearedBuilder) {
    const auto request = GetParam().make();
    flatbuffers::FlatBufferBuilder builder;
    // Constructing a std::string copies the viewed bytes before Clear() frees the builder's
    // buffer.
    const std::string first(request->serialise(builder));
    // Clear resets the builder so the second write starts from an empty buffer.
    builder.Clear();
    const std::string second(request->serialise(builder));
    // Equal bytes mean the request carries no state between writes and does not depend on earlier
    // builder contents.
    EXPECT_EQ(first, second);
}

// Test names come from each case's name, so the names must stay unique and use only characters
// gtest allows.
INSTANTIATE_TEST_SUITE_P(EveryKind, SyncRequest, ::testing::ValuesIn(request_cases()),
                         [](const ::testing::TestParamInfo<RequestCase> &kind) { return kind.param.name; });

// The struct member of a connection report, byte for byte.
struct StatusCase {
    std::int64_t player_id;
    bool connected;
    std::int64_t stream_id;
    // The member's expected bytes in buffer order, compared whole against the written buffer.
    std::array<std::uint8_t, 24> expected;
};

TEST(IceConnectionStatus, WritesTheTwentyFourByteStruct) {
    const std::vector<StatusCase> cases = {
        {7, true, 9, {7, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}},
        {5, false, 9, {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const StatusCase &row : cases) {
        SCOPED_TRACE(testing::Message() << "player " << row.player_id << " connected " << row.connected);
        const Bytes bytes = serialise(sync_events::IceConnectionStatus(row.player_id, row.connected, row.stream_id));
        const auto *member = verified_root(bytes).message_as_REQUEST_ICE_CONNECTION_STATUS();
        ASSERT_NE(member, nullptr);
        // The member's byte offset from the start of the buffer.
        const std::size_t at = buffer_surgery::position_of(bytes, member);
        // Stops the test before the comparison could read past the end of the buffer.
        ASSERT_LE(at + row.expected.size(), bytes.size());
        // The struct must start on an 8-byte boundary within the buffer.
        EXPECT_EQ(at % 8, 0U);
        // The 24 bytes starting at the member must equal the expected row exactly.
        EXPECT_EQ(Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + row.expected.size())),
                  Bytes(row.expected.begin(), row.expected.end()));
    }
}

TEST(JoinGameRoomRequest, CreatingARoomIgnoresTheKey) {
    // With create_new_room true, an empty key and any other key must give identical buffers.
    EXPECT_EQ(serialise(sync_events::JoinGameRoomRequest(true, "")),
              serialise(sync_events::JoinGameRoomRequest(true, "anything")));
}

// Scalars equal to their default stay out of the buffer.
TEST(SyncRequestDefaults, AreLeftOut) {
    // Level 0 equals its default and is left out; the empty username is still written.
    const Bytes authentication = serialise(sync_events::AuthenticationRequest("", 0));
    const auto *authenticate = verified_root(authentication).message_as_REQUEST_AUTHENTICATE_PLAYER();
    ASSERT_NE(authenticate, nullptr);
    EXPECT_FALSE(buffer_surgery::has_field(*authenticate, flatsync::AuthenticatePlayerRequest::VT_LEVEL));
    EXPECT_TRUE(buffer_surgery::has_field(*authenticate, flatsync::AuthenticatePlayerRequest::VT_USERNAME));

    // Request id 0 and stream player id 0 are left out as defaults, while the empty SDP is still
    // written.
    const Bytes report = serialise(sync_events::IceSDPRequest(true, "", 0, 0));
    const auto *sdp_request = verified_root(report).message_as_REQUEST_ICE_SDP_STRING();
    ASSERT_NE(sdp_request, nullptr);
    EXPECT_FALSE(buffer_surgery::has_field(*sdp_request, flatsync::IceSdpRequest::VT_ICE_REQUEST_ID));
    ASSERT_NE(sdp_request->stream(), nullptr);
    EXPECT_FALSE(buffer_surgery::has_field(*sdp_request->stream(), flatsync::IceStream::VT_PLAYER_ID));
    EXPECT_TRUE(buffer_surgery::has_field(*sdp_request->stream(), flatsync::IceStream::VT_SDP));
}

// The member of the three requests without fields is a table with an empty vtable; the tag
// alone tells them apart.
TEST(SyncRequestWithoutFields, IsAnEmptyTable) {
    // Each pair holds a request's bytes and the tag it must carry.
    const std::vector<std::pair<Bytes, flatsync::SYNC_MESSAGE_TYPE>> cases = {
        {serialise(sync_events::LeaveGameRoomRequest()), flatsync::SYNC_MESSAGE_TYPE_REQUEST_LEAVE_ROOM},
        {serialise(sync_events::StartGameRequest()), flatsync::SYNC_MESSAGE_TYPE_REQUEST_START_GAME},
        {serialise(sync_events::PlayAgainRequest()), flatsync::SYNC_MESSAGE_TYPE_REQUEST_PLAY_AGAIN},
    };
    for (const auto &[bytes, tag] : cases) {
        SCOPED_TRACE(flatsync::EnumNameSYNC_MESSAGE_TYPE(tag));
        const flatsync::SyncMessage &root = verified_root(bytes);
        EXPECT_EQ(root.message_type(), tag);
        ASSERT_NE(root.message(), nullptr);
        // The member table's offset within the buffer.
        const std::size_t table = buffer_surgery::position_of(bytes, root.message());
        // A FlatBuffers table begins with a signed 32-bit offset, and its vtable sits at the
        // table's position minus that offset.
        const auto vtable = static_cast<std::size_t>(static_cast<std::int64_t>(table) -
                                                     flatbuffers::ReadScalar<std::int32_t>(bytes.data() + table));
        // A vtable's first 16-bit value is its own size in bytes; 4 means only the vtable size and
        // table size entries are present, with no field slots.
        EXPECT_EQ(flatbuffers::ReadScalar<std::uint16_t>(bytes.data() + vtable), 4U) << "vtable size";
    }
}

} // namespace
