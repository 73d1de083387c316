// The server's reports of a room member's changed state fed to the lobby as bytes: joins, leaves,
// ownership, characters, ready flags and kicks, their refusals, and reports no server should send.
#include "support/lobby_room_fixture.hpp"

#include "sync/game_room.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using flatsync::GameRoomPlayerState;
using lobby_test::ChatLine;
using lobby_test::LobbyRoomTest;
using lobby_test::LOCAL_ID;
using server_messages::Player;

std::string text_of(const String &text) {
    return GDStringUtil::to_string(text);
}

using PlayerChangesTest = LobbyRoomTest;

// A server announcing joins into a full room cannot add rows past what a room holds; a player
// already shown may still be announced again. A join ignored for want of room has ended all the
// same: it holds the start back no longer.
TEST_F(PlayerChangesTest, JoinsIntoAFullRoomAddNoRowAndEndTheirPendingJoin) {
    std::vector<Player> full{local_player(true, true)};
    std::vector<std::int64_t> shown{LOCAL_ID};
    for (std::int64_t id = 20; full.size() < game_room::MAX_PLAYERS; ++id) {
        full.push_back(other_player(id, true));
        shown.push_back(id);
    }
    ASSERT_NE(boot_in_room(room_of(full)), nullptr);
    ASSERT_EQ(row_ids_in_order(), shown) << "a room of as many as a room holds is shown whole";
    ASSERT_FALSE(start_button()->is_disabled());
    start_join(100);
    ASSERT_TRUE(start_button()->is_disabled());

    for (std::int64_t id = 100; id < 1100; ++id) {
        feed(server_messages::player_changed(flatsync::GameRoomPlayerState_PlayerJoined, other_player(id)));
    }
    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_PlayerJoined, other_player(30, true)));

    EXPECT_EQ(row_ids_in_order(), shown);
    const std::string full_room = "the room already shows " + std::to_string(game_room::MAX_PLAYERS) + " players";
    EXPECT_EQ(count_log("Ignoring player 100 (Player100) joining: " + full_room, "WARNING"), 1U);
    EXPECT_EQ(count_log("joining: " + full_room + ", as many as a room holds"), 1000U);
    EXPECT_EQ(chat().back(), (ChatLine{"Player30 has joined the room", false}));
    EXPECT_TRUE(pending_joins().empty());
    EXPECT_FALSE(start_button()->is_disabled());
}

// A joining player gets a "Not ready" row in red, its link set-up is over, the voices go over the
// network, and the start waits for it to be ready.
TEST_F(PlayerChangesTest, JoinAddsANotReadyRowAndEndsThePendingJoin) {
    ASSERT_NE(boot_in_room_with({}, true, true), nullptr);
    ASSERT_EQ(audio_mode(), AudioProcessManager::IDLE);
    start_join(20);
    ASSERT_TRUE(start_button()->is_disabled());

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_PlayerJoined, other_player(20, true)));

    LobbyPlayer *joined = row(20);
    ASSERT_NE(joined, nullptr);
    EXPECT_EQ(text_of(joined->get_player_name()), "Player20");
    EXPECT_EQ(text_of(joined->get_node<Label>(LobbyPlayer::STATUS_LABEL_NAME)->get_text()),
              LobbyPlayer::NOT_READY_TEXT);
    EXPECT_EQ(joined->get_node<Label>(LobbyPlayer::STATUS_LABEL_NAME)->get_theme_color("font_color"), GDColours::RED);
    EXPECT_FALSE(joined->is_ready()) << "the ready flag is the row's own until a ready change";
    EXPECT_FALSE(row_button(20, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
    EXPECT_TRUE(row_button(20, LobbyPlayer::READY_BUTTON_NAME)->is_disabled());
    EXPECT_EQ(chat(), (std::vector<ChatLine>{{"Player20 is attempting to join the room...", false},
                                             {"Player20 has joined the room", false}}));
    EXPECT_TRUE(pending_joins().empty());
    EXPECT_EQ(audio_mode(), AudioProcessManager::NETWORK);
    EXPECT_FALSE(leave_button()->is_disabled());
    EXPECT_EQ(row_ids_in_order(), (std::vector<std::int64_t>{LOCAL_ID, 20}));
    EXPECT_TRUE(start_button()->is_disabled());

    // Once ready, nothing else holds the start back.
    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Ready, other_player(20, true)));
    EXPECT_FALSE(start_button()->is_disabled());
}

// The local player's own arrival clears the chat before announcing it.
TEST_F(PlayerChangesTest, OwnJoinClearsTheChatFirst) {
    ASSERT_NE(boot_in_room_with({other_player(20)}, false), nullptr);
    feed(server_messages::chat(20, std::string("before")));
    ASSERT_EQ(chat().size(), 1U);

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_PlayerJoined, local_player(false)));

    EXPECT_EQ(chat(), (std::vector<ChatLine>{{"Me has joined the room", false}}));
    EXPECT_TRUE(row(LOCAL_ID)->is_local_authority());
    EXPECT_TRUE(row_button(LOCAL_ID, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
}

struct LeaveCase {
    const char *name;
    std::vector<std::int64_t> others; // besides the local player
    std::vector<std::int64_t> links_left;
    AudioProcessManager::AudioProcessMode mode;
};

void PrintTo(const LeaveCase &row, std::ostream *out) {
    *out << row.name;
}

class PlayerLeaveTest : public LobbyRoomTest, public ::testing::WithParamInterface<LeaveCase> {};

// The leaver's row and link go; alone again, every link stops and the voices stay local.
TEST_P(PlayerLeaveTest, RemovesTheRowAndClosesItsLink) {
    const LeaveCase &row_case = GetParam();
    server_messages::Snapshot room = room_of({local_player(true, true)});
    for (const std::int64_t id : row_case.others) {
        room.players->push_back(other_player(id, true));
    }
    ASSERT_NE(boot_in_room(room), nullptr);
    for (const std::int64_t id : row_case.others) {
        open_link(id);
    }

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_PlayerLeave, other_player(20)));

    EXPECT_EQ(row(20), nullptr);
    EXPECT_EQ(players()->get_player_count(), static_cast<std::int32_t>(row_case.others.size()));
    EXPECT_EQ(chat(), (std::vector<ChatLine>{{"Player20 has left the room", false}}));
    std::vector<std::int64_t> links;
    for (const std::int64_t id : row_case.others) {
        if (has_link(id)) {
            links.push_back(id);
        }
    }
    EXPECT_EQ(links, row_case.links_left);
    EXPECT_EQ(audio_mode(), row_case.mode);
    EXPECT_EQ(leave_button()->is_disabled(), row_case.others.size() < 2U);
    EXPECT_FALSE(start_button()->is_disabled());
}

INSTANTIATE_TEST_SUITE_P(Rooms, PlayerLeaveTest,
                         ::testing::Values(LeaveCase{"OfTwo", {20}, {}, AudioProcessManager::IDLE},
                                           LeaveCase{"OfThree", {20, 30}, {30}, AudioProcessManager::NETWORK}),
                         [](const auto &row) { return std::string(row.param.name); });

// A player leaving while its link is still set up no longer holds the start back.
TEST_F(PlayerChangesTest, LeaveEndsAPendingJoin) {
    ASSERT_NE(boot_in_room_with({other_player(30)}, true, true), nullptr);
    start_join(20);
    ASSERT_TRUE(start_button()->is_disabled());

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_PlayerLeave, other_player(20)));

    EXPECT_TRUE(pending_joins().empty());
    EXPECT_FALSE(start_button()->is_disabled());
}

// Becoming the owner hands the local player the other rows' controls and the selector; another
// owner takes them away. An owner already shown changes nothing.
TEST_F(PlayerChangesTest, NewOwnerMovesTheOwnersControls) {
    ASSERT_NE(boot_in_room_with({other_player(20, false, true), other_player(30)}, false), nullptr);
    ASSERT_TRUE(selector()->is_disabled());
    ASSERT_TRUE(row_button(30, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Owner, local_player(true)));

    EXPECT_TRUE(lobby->is_lobby_owner());
    EXPECT_TRUE(row(LOCAL_ID)->is_lobby_owner());
    EXPECT_FALSE(row(20)->is_lobby_owner());
    for (const std::int64_t id : {20, 30}) {
        EXPECT_FALSE(row_button(id, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled()) << id;
        EXPECT_FALSE(row_button(id, LobbyPlayer::OWNER_BUTTON_NAME)->is_disabled()) << id;
    }
    EXPECT_TRUE(row_button(LOCAL_ID, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
    EXPECT_FALSE(selector()->is_disabled());
    EXPECT_EQ(row_ids_in_order(), (std::vector<std::int64_t>{LOCAL_ID, 20, 30}));
    EXPECT_EQ(count_log("The player 10 (Me) is now the lobby owner", "INFO"), 1U);

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Owner, local_player(true)));
    EXPECT_EQ(chat(), (std::vector<ChatLine>{{"You are now the lobby owner", false}}));

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Owner, other_player(30)));
    EXPECT_FALSE(lobby->is_lobby_owner());
    EXPECT_TRUE(row(30)->is_lobby_owner());
    EXPECT_TRUE(row_button(20, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
    EXPECT_TRUE(row_button(20, LobbyPlayer::OWNER_BUTTON_NAME)->is_disabled());
    EXPECT_TRUE(selector()->is_disabled());
    EXPECT_EQ(row_ids_in_order(), (std::vector<std::int64_t>{30, LOCAL_ID, 20}));
    EXPECT_EQ(chat().back(), (ChatLine{"Player30 is now the lobby owner", false}));
}

// A refused hand-over gives the button back; for a player gone there is only the warning.
TEST_F(PlayerChangesTest, RefusedOwnershipReenablesTheButton) {
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);
    row(20)->enable_make_owner_button(false);

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_OwnerFailed, other_player(20)));
    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_OwnerFailed, other_player(77)));

    EXPECT_FALSE(row_button(20, LobbyPlayer::OWNER_BUTTON_NAME)->is_disabled());
    EXPECT_EQ(count_log("Failed to make the player ", "WARNING"), 2U);
    EXPECT_EQ(count_log("Failed to make the player id 77 the lobby owner as they are no longer in the game", "WARNING"),
              1U);
    EXPECT_TRUE(chat().empty());
}

struct CharacterCase {
    const char *name;
    std::int32_t sent;
    std::int32_t shown;
};

void PrintTo(const CharacterCase &row, std::ostream *out) {
    *out << row.name;
}

class CharacterChangeTest : public LobbyRoomTest, public ::testing::WithParamInterface<CharacterCase> {};

// Both the change and the refusal show the server's character, reduced to one of the six.
TEST_P(CharacterChangeTest, ShowsTheServersCharacterReducedToTheSix) {
    const CharacterCase &row_case = GetParam();
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);
    for (const auto state :
         {flatsync::GameRoomPlayerState_CharacterChanged, flatsync::GameRoomPlayerState_CharacterChangedFailed}) {
        row(20)->set_character_id(2 == row_case.shown ? 3 : 2);
        Player changed = other_player(20);
        changed.character = row_case.sent;
        feed(server_messages::player_changed(state, changed));
        EXPECT_EQ(row(20)->get_character_id(), row_case.shown) << flatsync::EnumNameGameRoomPlayerState(state);
    }
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
}

INSTANTIATE_TEST_SUITE_P(Ids, CharacterChangeTest,
                         ::testing::Values(CharacterCase{"InRange", 4, 4}, CharacterCase{"Six", 6, 0},
                                           CharacterCase{"Large", 13, 1}, CharacterCase{"MinusOne", -1, 5},
                                           CharacterCase{"Lowest", INT32_MIN, 4},
                                           CharacterCase{"Highest", INT32_MAX, 1}),
                         [](const auto &row) { return std::string(row.param.name); });

// Changes for players without a row are only logged.
TEST_F(PlayerChangesTest, ChangesForUnknownPlayersAreOnlyLogged) {
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);
    const std::vector<ChatLine> before = chat();
    Player ghost = other_player(77);
    ghost.character = 3;

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_CharacterChanged, ghost));
    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_CharacterChangedFailed, ghost));
    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Ready, ghost));
    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_ReadyFailed, ghost));

    EXPECT_EQ(count_log("Failed to update the player's (id=77, name=Player77) character id to 3. Reason: player not "
                        "found!",
                        "WARNING"),
              1U);
    EXPECT_EQ(count_log("Failed to update the player's (id=77, name=Player77) character id to 3", "WARNING"), 2U);
    EXPECT_EQ(count_log("Failed to ready up the player with id 77 as they're no longer in the game", "WARNING"), 1U);
    EXPECT_EQ(count_log("Failed to ready up the player 77", "WARNING"), 1U);
    EXPECT_EQ(players()->get_player_count(), 2);
    EXPECT_EQ(chat(), before);
}

// Another player's ready change shows on its row and moves the start button.
TEST_F(PlayerChangesTest, OthersReadyChangeShowsAndMovesTheStart) {
    ASSERT_NE(boot_in_room_with({other_player(20)}, true), nullptr);
    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Ready, local_player(true, true)));
    ASSERT_TRUE(start_button()->is_disabled());

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Ready, other_player(20, true)));
    EXPECT_TRUE(row(20)->is_ready());
    EXPECT_FALSE(start_button()->is_disabled());
    EXPECT_EQ(count_log(" is now ready", "INFO"), 2U);

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Ready, other_player(20, false)));
    EXPECT_FALSE(row(20)->is_ready());
    EXPECT_TRUE(start_button()->is_disabled());
    EXPECT_EQ(count_log(" is no longer ready", "INFO"), 1U);
}

// The user readies up: the click disables the button and shows the row ready at once; the
// server's answer gives the button back, confirming the flag, or refusing and restoring it, the
// start button following the flag the server kept.
TEST_F(PlayerChangesTest, ReadyAnswerGivesTheButtonBackAndRefusalRestoresTheFlag) {
    ASSERT_NE(boot_in_room_with({other_player(20, true)}, true), nullptr);
    Button *ready = row_button(LOCAL_ID, LobbyPlayer::READY_BUTTON_NAME);
    godot::standin::testing::UserInput user;
    user.click_on(ready);
    engine.iterations(1);
    ASSERT_TRUE(row(LOCAL_ID)->is_ready());
    ASSERT_TRUE(ready->is_disabled());
    ASSERT_FALSE(start_button()->is_disabled()) << "the click applied the start rule to the flag it showed";

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_ReadyFailed, local_player(true, false)));

    EXPECT_FALSE(row(LOCAL_ID)->is_ready());
    EXPECT_FALSE(ready->is_disabled());
    EXPECT_EQ(text_of(ready->get_text()), LobbyPlayer::READY_BUTTON_READY_TEXT);
    EXPECT_TRUE(start_button()->is_disabled());

    user.click_on(ready);
    engine.iterations(1);
    ASSERT_TRUE(ready->is_disabled());
    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Ready, local_player(true, true)));
    EXPECT_TRUE(row(LOCAL_ID)->is_ready());
    EXPECT_FALSE(ready->is_disabled());
    EXPECT_EQ(text_of(ready->get_text()), LobbyPlayer::READY_BUTTON_NOT_READY_TEXT);
    EXPECT_FALSE(start_button()->is_disabled());
}

// A kicked player's row goes; the local player kicked keeps its rows until the server's next room.
TEST_F(PlayerChangesTest, KickRemovesTheRowOfAnotherPlayerOnly) {
    ASSERT_NE(boot_in_room_with({other_player(20), other_player(30, true)}, true, true), nullptr);

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Kick, other_player(20)));
    EXPECT_EQ(row(20), nullptr);
    EXPECT_EQ(row_ids_in_order(), (std::vector<std::int64_t>{LOCAL_ID, 30}));

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_Kick, local_player()));
    EXPECT_EQ(players()->get_player_count(), 2);
    EXPECT_EQ(chat(), (std::vector<ChatLine>{{"Player20 was kicked from the lobby", false},
                                             {"You were kicked from the previous lobby", false}}));
}

// A refused kick gives the button back and says so; for a player gone the line is empty.
TEST_F(PlayerChangesTest, RefusedKickReenablesTheButton) {
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);
    row(20)->enable_kick_button(false);

    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_KickFailed, other_player(20)));
    feed(server_messages::player_changed(flatsync::GameRoomPlayerState_KickFailed, other_player(77)));

    EXPECT_FALSE(row_button(20, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
    const std::vector<ChatLine> lines = chat();
    ASSERT_EQ(lines.size(), 2U);
    EXPECT_TRUE(lines[0].text.starts_with("Failed to kick ")) << lines[0];
    EXPECT_NE(lines[0].text.find("id=20"), std::string::npos) << lines[0];
    EXPECT_TRUE(lines[0].text.ends_with(" from the lobby")) << lines[0];
    EXPECT_EQ(lines[1], (ChatLine{"", false}));
    EXPECT_EQ(
        count_log("Failed to kick player Player77 with id 77 from the lobby. Reason: player not found", "WARNING"), 1U);
}

struct UnknownStateCase {
    const char *name;
    std::int8_t state;
    const char *logged_name;
};

void PrintTo(const UnknownStateCase &row, std::ostream *out) {
    *out << row.name;
}

class UnknownStateTest : public LobbyRoomTest, public ::testing::WithParamInterface<UnknownStateCase> {};

// A state no handler knows is logged and changes nothing.
TEST_P(UnknownStateTest, IsLoggedAndChangesNothing) {
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);
    feed(server_messages::player_changed(GetParam().state, std::optional<Player>(other_player(20))));

    EXPECT_EQ(
        count_log(std::string("Unhandled case for GameRoomPlayerState. Missing branch: ") + GetParam().logged_name,
                  "ERROR"),
        1U);
    EXPECT_NE(row(20), nullptr);
    EXPECT_TRUE(chat().empty());
}

INSTANTIATE_TEST_SUITE_P(States, UnknownStateTest,
                         ::testing::Values(UnknownStateCase{"Twelve", 12, ""}, UnknownStateCase{"Negative", -1, ""}),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
