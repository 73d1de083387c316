#include "autoload/game_session_data.h"
#include "sample_messages.h"
#include "sync/events/game_player.h"

#include "class_registration.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <sstream>
#include <string>

namespace {

using namespace wire_samples;

// One player of a game-start message, read back from a verified buffer.
class GamePlayerTable {
public:
    // The writer's returned offset becomes the buffer's root. A failed verification is only a
    // non-fatal expectation, so get() still hands out the root and the test's later checks run
    // against it.
    explicit GamePlayerTable(
        const std::function<flatbuffers::Offset<flatsync::GamePlayer>(flatbuffers::FlatBufferBuilder &)> &write) {
        builder.Finish(write(builder));
        flatbuffers::Verifier verifier(builder.GetBufferPointer(), builder.GetSize());
        EXPECT_TRUE(verifier.VerifyBuffer<flatsync::GamePlayer>(nullptr));
    }

    // The pointer points into this object's builder, so it dangles once the table is destroyed;
    // anything read from it must be read before then, as player() does.
    const flatsync::GamePlayer *get() const {
        return flatbuffers::GetRoot<flatsync::GamePlayer>(builder.GetBufferPointer());
    }

private:
    // Owns the bytes that every pointer returned by get() points into.
    flatbuffers::FlatBufferBuilder builder;
};

// Every field except the id and the owner flag comes from the shared sample constants, so tests
// can vary just those two.
GamePlayer player(std::int64_t player_id, bool owner) {
    const GamePlayerTable table([&](flatbuffers::FlatBufferBuilder &builder) {
        // The name is written from an explicit data pointer and size, so the sample username needs
        // no terminating null.
        const auto name = builder.CreateString(USERNAME.data(), USERNAME.size());
        return flatsync::CreateGamePlayer(builder, player_id, name, LEVEL, owner, CHARACTER_ID, SPAWN_INDEX);
    });
    // Called while the table is still in scope, so the record is built before the buffer it reads
    // from is freed.
    return GamePlayer::from(table.get());
}

TEST(GamePlayer, FromAFullTableCopiesEveryField) {
    const GamePlayer record = player(PLAYER_ID, true);
    EXPECT_EQ(record.get_player_id(), PLAYER_ID);
    EXPECT_EQ(record.get_username(), USERNAME);
    EXPECT_EQ(record.get_level(), LEVEL);
    EXPECT_TRUE(record.is_lobby_owner());
    EXPECT_EQ(record.get_character_id(), CHARACTER_ID);
    EXPECT_EQ(record.get_spawn_index(), SPAWN_INDEX);
}

// Missing fields read as the schema's defaults, not as the record's (level 1, owner).
TEST(GamePlayer, FromATableWithOnlyTheIdTakesTheSchemaDefaults) {
    const GamePlayerTable table([](flatbuffers::FlatBufferBuilder &builder) {
        // Only player_id is written; every other field is absent from the table's vtable.
        flatsync::GamePlayerBuilder only_id(builder);
        only_id.add_player_id(17);
        return only_id.Finish();
    });
    const GamePlayer record = GamePlayer::from(table.get());
    EXPECT_EQ(record.get_player_id(), 17);
    EXPECT_EQ(record.get_username(), "");
    EXPECT_EQ(record.get_level(), 0);
    EXPECT_FALSE(record.is_lobby_owner());
    EXPECT_EQ(record.get_character_id(), 0);
    EXPECT_EQ(record.get_spawn_index(), 0);
}

// A default-constructed record holds level 1 and the owner flag set, unlike a record read from a
// table with those fields absent.
TEST(GamePlayer, RecordWithoutSourceOwnsTheLobby) {
    const GamePlayer record;
    EXPECT_EQ(record.get_player_id(), 0);
    EXPECT_EQ(record.get_level(), 1);
    EXPECT_TRUE(record.is_lobby_owner());
}

TEST(GamePlayer, LogTextFormShowsEveryField) {
    // The doubled braces are fmt's escape for literal braces, and the owner flag prints as 1
    // rather than true.
    const std::string expected = fmt::format("GamePlayer{{PlayerId={} Username='{}' Level={} "
                                             "IsLobbyOwner=1 CharacterId={} SpawnIndex={}}}",
                                             PLAYER_ID, USERNAME, LEVEL, CHARACTER_ID, SPAWN_INDEX);
    std::ostringstream stream;
    stream << player(PLAYER_ID, true);
    EXPECT_EQ(stream.str(), expected);
    // The fmt formatter and the stream operator must produce identical text.
    EXPECT_EQ(fmt::format("{}", player(PLAYER_ID, true)), expected);
    // The spaces on both sides make the search match the whole field, not a prefix of some other
    // value.
    EXPECT_NE(fmt::format("{}", player(PLAYER_ID, false)).find(" IsLobbyOwner=0 "), std::string::npos);
}

// The node lives outside the tree here: none of these rules needs the engine's tree.
class GameSessionDataTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so each test gets its own node and frees it here.
    void TearDown() override { memdelete(session); }

    GameSessionData *session = memnew(GameSessionData);
};

TEST_F(GameSessionDataTest, NewNodeHoldsTheDefaults) {
    EXPECT_EQ(session->get_game_score(), 0);
    EXPECT_EQ(session->get_reason_for_game_finishing(), GameSessionData::TIME_OVER);
    EXPECT_EQ(session->get_reason_for_game_finishing_str(), "Time over");
    EXPECT_EQ(session->get_difficulty(), 1);
    EXPECT_EQ(session->get_local_player_id(), 0);
    EXPECT_TRUE(session->get_players().empty());
    EXPECT_FALSE(session->is_lobby_owner());
    EXPECT_FALSE(session->is_playing_online());
    EXPECT_EQ(session->get_lobby_owner_id(), 0);
    // A new node has no pending play-again request.
    EXPECT_FALSE(session->reset_play_again());
}

TEST_F(GameSessionDataTest, ReasonTexts) {
    struct Row {
        std::int32_t reason;
        std::string_view text;
    };
    // 7 and -1 lie outside the named reasons; both are cast in anyway and must map to the fallback
    // text.
    const std::vector<Row> rows = {{0, "Internet connection lost"},
                                   {1, "The game host disconnected"},
                                   {2, "Time over"},
                                   {7, "Unknown"},
                                   {-1, "Unknown"}};
    for (const Row &row : rows) {
        session->set_reason_for_game_finishing(static_cast<GameSessionData::REASON_FINISHED>(row.reason));
        const std::string_view text = session->get_reason_for_game_finishing_str();
        EXPECT_EQ(text, row.text) << "reason " << row.reason;
        // Handed to engine strings as a C string.
        EXPECT_EQ(text.data()[text.size()], '\0');
    }
}

TEST_F(GameSessionDataTest, SecondRecordWithTheSameIdIsDropped) {
    // add_player returns the node, so calls chain. The second record with id 5 is ignored, so the
    // first record's owner flag (false) stays.
    session->add_player(player(5, false))->add_player(player(5, true));
    ASSERT_EQ(session->get_players().size(), 1U);
    EXPECT_FALSE(session->get_players().at(5).is_lobby_owner());
    // One player counts as offline; the test shows a second distinct id switching the node to
    // online.
    EXPECT_FALSE(session->is_playing_online());

    session->add_player(player(9, false));
    EXPECT_TRUE(session->is_playing_online());
}

TEST_F(GameSessionDataTest, LobbyOwnerIdIsThePlayerWithTheOwnerFlag) {
    session->add_player(player(5, false))->add_player(player(9, true));
    EXPECT_EQ(session->get_lobby_owner_id(), 9);

    // After clear, no player carries the owner flag, so the owner id falls back to 0.
    session->clear()->add_player(player(5, false))->add_player(player(9, false));
    EXPECT_EQ(session->get_lobby_owner_id(), 0);
}

TEST_F(GameSessionDataTest, ClearKeepsOnlyThePlayAgainFlag) {
    // Every setter returns the node, so one chain can set all the state and then clear it.
    session->set_game_score(40)
        ->set_reason_for_game_finishing(GameSessionData::HOST_DISCONNECTED)
        ->set_difficulty(2)
        ->set_local_player_id(PLAYER_ID)
        ->add_player(player(PLAYER_ID, true))
        ->set_is_lobby_owner(true)
        ->set_play_again(true)
        ->clear();

    EXPECT_EQ(session->get_game_score(), 0);
    EXPECT_EQ(session->get_reason_for_game_finishing(), GameSessionData::TIME_OVER);
    EXPECT_EQ(session->get_difficulty(), 1);
    EXPECT_EQ(session->get_local_player_id(), 0);
    EXPECT_TRUE(session->get_players().empty());
    EXPECT_FALSE(session->is_lobby_owner());
    // reset_play_again returns the flag and lowers it, so it reads true once and false on the
    // second call.
    EXPECT_TRUE(session->reset_play_again());
    EXPECT_FALSE(session->reset_play_again());
}

// The autoload does no frame work: its ready step switches off every engine callback.
TEST(GameSessionDataInTree, ReadySwitchesOffFrameWork) {
    // The class has to be registered before the node is created in an engine context.
    test_support::register_runtime_classes<GameSessionData>();
    godot::standin::testing::EngineFixture engine;
    auto *session = engine.add_to_root(memnew(GameSessionData));
    // Two iterations give the tree time to run the node's ready step before the checks.
    engine.iterations(2);
    ASSERT_TRUE(session->is_node_ready());
    EXPECT_FALSE(session->is_processing());
    EXPECT_FALSE(session->is_physics_processing());
    EXPECT_FALSE(session->is_processing_input());
    // The ready step must not raise any engine error.
    EXPECT_TRUE(engine.engine_errors().empty());
}

} // namespace
