// The server's move to the game fed to the lobby as bytes, through to the game screen it switches
// to: the session holds the players a room may hold, the local player always among them, and the
// game spawns a soldier for each of them and keeps running frames.
#include "support/lobby_room_fixture.hpp"

#include "support/game_classes.hpp"

#include "assets/characters/roman_soldier.h"
#include "autoload/game_session_data.h"
#include "screens/game_screen.h"
#include "sync/game_room.h"

#include <fmt/format.h>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/window.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using lobby_test::LobbyRoomTest;
using lobby_test::LOCAL_ID;
using server_messages::GameEntry;

struct MoveCase {
    const char *name;
    std::size_t listed;
};

void PrintTo(const MoveCase &row, std::ostream *out) {
    *out << row.name;
}

class MoveToGameTest : public LobbyRoomTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    void SetUp() override {
        LobbyRoomTest::SetUp();
        lobby_test::register_game_classes();
    }

    // The soldiers under the root window, by player id, local ones marked.
    std::vector<std::pair<std::int64_t, bool>> soldiers() const {
        std::vector<std::pair<std::int64_t, bool>> found;
        const Window *root = engine.tree()->get_root();
        for (int index = 0; index < root->get_child_count(); ++index) {
            if (const auto *soldier = Object::cast_to<RomanSoldier>(root->get_child(index))) {
                found.emplace_back(soldier->get_player_id(), soldier->is_local_authority());
            }
        }
        return found;
    }
};

// The local player listed last: whatever the server lists, it plays.
TEST_P(MoveToGameTest, SessionAndSoldiersHoldAtMostARoomWithTheLocalPlayer) {
    const MoveCase &row_case = GetParam();
    ASSERT_NE(boot_in_room_with({other_player(20)}, false, true), nullptr);
    std::vector<GameEntry> listed;
    for (std::int64_t id = 1000; listed.size() + 1 < row_case.listed; ++id) {
        listed.push_back({.id = id,
                          .name = "Player" + std::to_string(id),
                          .owner = id == 1000,
                          .spawn_index = static_cast<std::int32_t>(listed.size())});
    }
    listed.push_back({.id = LOCAL_ID, .name = "Me", .spawn_index = static_cast<std::int32_t>(listed.size())});
    const std::size_t kept = std::min(row_case.listed, game_room::MAX_PLAYERS);

    feed(server_messages::move_to_game(listed, 1));

    const GameSessionData::Players &players = session()->get_players();
    EXPECT_EQ(players.size(), kept);
    EXPECT_TRUE(players.contains(LOCAL_ID));
    const std::size_t warnings =
        count_log(fmt::format("Leaving out {} of the {} entries of the move to the game: a room holds {} players",
                              row_case.listed - kept, row_case.listed, game_room::MAX_PLAYERS),
                  "WARNING");
    EXPECT_EQ(warnings, row_case.listed > kept ? 1U : 0U);

    ASSERT_TRUE(iterate_until([this] { return Object::cast_to<GameScreen>(current_scene()) != nullptr; }));
    const std::uint64_t frames_before = Engine::get_singleton()->get_process_frames();
    engine.iterations(3);
    EXPECT_GE(Engine::get_singleton()->get_process_frames(), frames_before + 3);
    const std::vector<std::pair<std::int64_t, bool>> spawned = soldiers();
    EXPECT_EQ(spawned.size(), kept);
    EXPECT_EQ(std::count(spawned.begin(), spawned.end(), std::pair<std::int64_t, bool>{LOCAL_ID, true}), 1);
    for (const auto &[player_id, local] : spawned) {
        EXPECT_TRUE(players.contains(player_id)) << player_id;
    }
}

INSTANTIATE_TEST_SUITE_P(Rooms, MoveToGameTest,
                         ::testing::Values(MoveCase{"AsLargeAsARoomHolds", game_room::MAX_PLAYERS},
                                           MoveCase{"HundredThousandPlayers", 100000}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
