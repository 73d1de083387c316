/*
 * Checks how a lobby row widget is read into two outputs: a player-state-change request serialised
 * as a sync message, and a GamePlayer record. The fixture builds one row from the row scene and
 * attaches it under the engine root. `show` then writes every displayed field, with the level
 * going in as raw label text. Parameterised cases serialise or convert the row and compare each
 * field, including whether defaulted fields appear in the buffer at all. One case shows that the
 * request reads the row when it is serialised, not when it is built.
 */
#include "support/lobby_rows_fixture.hpp"

#include "screen_ui/lobby_screen/lobby_player.h"
#include "sync/events/game_player.h"
#include "sync/events/player_state_change_request.h"

#include <godot_cpp/classes/label.hpp>
#include <gtest/gtest.h>
#include <schemas/sync_message_generated.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

namespace {

using namespace godot;
using lobby_test::row_name;

// What a row shows. The level is the label's text, which need not be a number.
struct RowState {
    std::int64_t player_id;
    const char *name;
    const char *level_text;
    bool owner;
    std::int32_t character_id;
    bool ready;
};

// One row from the project's row scene under the root.
class LobbyRowReadersTest : public lobby_test::LobbyRowsTest {
protected:
    // The base setup runs first so the fixture's engine exists before the row is built. A fatal
    // ASSERT here makes gtest skip the test body, so no test ever uses a null row.
    void SetUp() override {
        LobbyRowsTest::SetUp();
        row = instantiate_row();
        ASSERT_NE(row, nullptr);
        engine.add_to_root(row);
    }

    // The level skips any setter and goes straight into the label, so cases can show text such as
    // "lvl?" or "" and see how each reader parses it.
    void show(const RowState &state) {
        row->set_player_id(state.player_id);
        row->set_player_name(String::utf8(state.name));
        row->get_node<Label>(LobbyPlayer::PLAYER_LEVEL_LABEL_NAME)->set_text(state.level_text);
        row->set_is_lobby_owner(state.owner);
        row->set_character_id(state.character_id);
        row->set_is_ready(state.ready);
    }

    // Null until SetUp; after that it stays attached to the engine root for the whole test.
    LobbyPlayer *row = nullptr;
};

// --- The player-change request --------------------------------------------------------------

// The request's bytes as the server reads them: a verified message with tag 13.
const flatsync::GameRoomPlayerStateChangeRequest *change_request_in(std::string_view bytes) {
    // The buffer is verified before GetSyncMessage, because reading an unverified FlatBuffer can
    // go past its end. On failure the test is marked failed and null is returned, which callers
    // stop on with ASSERT_NE.
    flatbuffers::Verifier verifier(reinterpret_cast<const std::uint8_t *>(bytes.data()), bytes.size());
    if (!flatsync::VerifySyncMessageBuffer(verifier)) {
        ADD_FAILURE() << "the request is no valid message";
        return nullptr;
    }
    const flatsync::SyncMessage *message = flatsync::GetSyncMessage(bytes.data());
    // A wrong tag only adds a failure here. message_as_REQUEST_GAME_ROOM_PLAYER_CHANGE then
    // returns null for the mismatched union, and the caller's ASSERT catches that.
    EXPECT_EQ(message->message_type(), flatsync::SYNC_MESSAGE_TYPE_REQUEST_GAME_ROOM_PLAYER_CHANGE);
    return message->message_as_REQUEST_GAME_ROOM_PLAYER_CHANGE();
}

// Whether the buffer holds the field at all (a default value is left out). Generated tables hide
// their flatbuffers::Table base.
template <typename Table> bool is_written(const Table *table, flatbuffers::voffset_t field) {
    // CheckField is true only when the vtable holds a nonzero offset for the field. A scalar equal
    // to its default that the builder left out therefore reads as not written, even though its
    // getter still returns the default.
    return reinterpret_cast<const flatbuffers::Table *>(table)->CheckField(field);
}

// level_sent is the integer expected on the wire after the label text is parsed. The two flags say
// whether player id and change appear in the buffer.
struct RequestCase {
    const char *name;
    RowState row;
    flatsync::GameRoomPlayerRequestChange change;
    std::int32_t level_sent;
    // Defaults are left out of the buffer.
    bool player_id_written;
    bool change_written;
};

// gtest calls this to print a parameter in failure messages, so a failing case is named instead of
// dumped as raw bytes.
void PrintTo(const RequestCase &row, std::ostream *out) {
    *out << row.name;
}

class PlayerStateChangeRequestTest : public LobbyRowReadersTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(PlayerStateChangeRequestTest, CarriesTheRowAndTheChange) {
    const RequestCase &row_case = GetParam();
    show(row_case.row);
    const sync_events::PlayerStateChangeRequest request(row, row_case.change);
    flatbuffers::FlatBufferBuilder builder;

    // serialise fills the given builder and its result is read back exactly as the server would
    // read it.
    const auto *sent = change_request_in(request.serialise(builder));

    ASSERT_NE(sent, nullptr);
    // Stops before `player` is dereferenced if the nested table is absent.
    ASSERT_NE(sent->player(), nullptr);
    const flatsync::LobbyPlayer *player = sent->player();
    EXPECT_EQ(player->player_id(), row_case.row.player_id);
    // Example: "character_of_player_0" has id 0, the default, so the field is left out and
    // player_id_written is false, yet player_id() still reads 0.
    EXPECT_EQ(is_written(player, flatsync::LobbyPlayer::VT_PLAYER_ID), row_case.player_id_written);
    ASSERT_NE(player->username(), nullptr);
    EXPECT_EQ(player->username()->str(), row_case.row.name);
    // The label text is parsed: "12" gives 12, "3" gives 3, and "lvl?" gives 1.
    EXPECT_EQ(player->level(), row_case.level_sent);
    EXPECT_EQ(player->is_lobby_owner(), row_case.row.owner);
    EXPECT_EQ(player->character_id(), row_case.row.character_id);
    EXPECT_EQ(player->is_ready(), row_case.row.ready);
    EXPECT_EQ(sent->change(), row_case.change);
    // "kick_player_42" expects change_written false, so Kick is the enum's default value and is
    // omitted, while Ready, Owner and Character are written.
    EXPECT_EQ(is_written(sent, flatsync::GameRoomPlayerStateChangeRequest::VT_CHANGE), row_case.change_written);
}

// The cases cover a non-ASCII name, which must survive String::utf8 and the wire unchanged, the
// player-0 id, and a level label that is not a number.
INSTANTIATE_TEST_SUITE_P(Rows, PlayerStateChangeRequestTest,
                         ::testing::Values(RequestCase{"kick_player_42",
                                                       {42, "Bob", "3", false, 2, false},
                                                       flatsync::GameRoomPlayerRequestChange_Kick,
                                                       3,
                                                       true,
                                                       false},
                                           RequestCase{"ready_owner_with_accented_name",
                                                       {7, "Zoë", "12", true, 5, true},
                                                       flatsync::GameRoomPlayerRequestChange_Ready,
                                                       12,
                                                       true,
                                                       true},
                                           RequestCase{"make_owner",
                                                       {9, "Ann", "1", false, 0, true},
                                                       flatsync::GameRoomPlayerRequestChange_Owner,
                                                       1,
                                                       true,
                                                       true},
                                           RequestCase{"character_of_player_0",
                                                       {0, "solo", "4", true, 4, false},
                                                       flatsync::GameRoomPlayerRequestChange_Character,
                                                       4,
                                                       false,
                                                       true},
                                           RequestCase{"level_no_number_goes_as_1",
                                                       {5, "Cy", "lvl?", false, 1, false},
                                                       flatsync::GameRoomPlayerRequestChange_Ready,
                                                       1,
                                                       true,
                                                       true}),
                         row_name<RequestCase>);

TEST_F(LobbyRowReadersTest, RequestReadsTheRowOnlyWhenSerialised) {
    show({11, "Dee", "2", false, 1, false});
    const sync_events::PlayerStateChangeRequest request(row, flatsync::GameRoomPlayerRequestChange_Ready);
    // The lobby applies the ready change to the row before it sends the request.
    row->set_is_ready(true);
    // A second field also changes after construction, showing that more than the one field tied to
    // the change is read late.
    row->set_character_id(3);
    flatbuffers::FlatBufferBuilder builder;

    const auto *sent = change_request_in(request.serialise(builder));

    ASSERT_NE(sent, nullptr);
    ASSERT_NE(sent->player(), nullptr);
    // Both values come from after construction: the row showed not ready and character 1 when the
    // request was built.
    EXPECT_TRUE(sent->player()->is_ready());
    EXPECT_EQ(sent->player()->character_id(), 3);
}

// --- The player record from a row -----------------------------------------------------------

struct RecordCase {
    const char *name;
    RowState row;
    // The integer the record is expected to hold after the label text is parsed.
    std::int32_t level;
};

void PrintTo(const RecordCase &row, std::ostream *out) {
    *out << row.name;
}

class GamePlayerFromRowTest : public LobbyRowReadersTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(GamePlayerFromRowTest, RecordTakesTheRowWithoutSpawnIndex) {
    const RecordCase &row_case = GetParam();
    show(row_case.row);

    const GamePlayer player = GamePlayer::from(static_cast<const LobbyPlayer *>(row));

    EXPECT_EQ(player.get_player_id(), row_case.row.player_id);
    EXPECT_EQ(player.get_username(), row_case.row.name);
    // "27" gives 27, while "" and a non-number both give 1.
    EXPECT_EQ(player.get_level(), row_case.level);
    EXPECT_EQ(player.is_lobby_owner(), row_case.row.owner);
    EXPECT_EQ(player.get_character_id(), row_case.row.character_id);
    // A row carries no spawn index, so the record keeps 0 whatever the row shows.
    EXPECT_EQ(player.get_spawn_index(), 0);
}

// The ready flag is set in these rows but not compared, because this test checks no readiness on
// the record.
INSTANTIATE_TEST_SUITE_P(Rows, GamePlayerFromRowTest,
                         ::testing::Values(RecordCase{"offline_row", {0, "me", "1", true, 0, false}, 1},
                                           RecordCase{"member_row", {64, "Łukasz", "27", false, 5, true}, 27},
                                           RecordCase{"level_no_number_gives_1", {3, "Ed", "", false, 2, false}, 1}),
                         row_name<RecordCase>);

} // namespace
