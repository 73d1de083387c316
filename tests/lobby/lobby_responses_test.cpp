// The server's room snapshots, chat, difficulty, move to the game and error responses fed to the
// lobby as bytes, hostile ones included: what the rows, chat, buttons, selector, audio mode and
// session data show afterwards.
#include "support/lobby_room_fixture.hpp"

#include "sync/game_room.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/line_edit.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/scroll_container.hpp>
#include <godot_cpp/classes/v_scroll_bar.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using godot::standin::testing::UserInput;
using lobby_test::ChatLine;
using lobby_test::LobbyRoomTest;
using lobby_test::LOCAL_ID;
using server_messages::Player;
using server_messages::Snapshot;

std::string text_of(const String &text) {
    return GDStringUtil::to_string(text);
}

class NewRoomTest : public LobbyRoomTest, public ::testing::WithParamInterface<bool> {};

// A new room: the chat holds only the local player's arrival, nothing is pending and no link is
// left, the room of one plays no network audio and cannot be left; the owner alone picks the
// difficulty.
TEST_P(NewRoomTest, ShowsTheLocalPlayerAlone) {
    const bool owner = GetParam();
    // Coming from another room, with its chat and a join still being set up there.
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);
    feed(server_messages::chat(20, std::string("bye")));
    start_join(99);
    ASSERT_EQ(chat().size(), 2U);
    ASSERT_TRUE(has_link(99));

    Snapshot room = room_of({local_player(owner)}, owner, 2);
    room.key = "ABCD";
    room.joined = true;
    feed(server_messages::snapshot(room));

    EXPECT_EQ(chat(), (std::vector<ChatLine>{{"Me has joined the room", false}}));
    EXPECT_TRUE(pending_joins().empty());
    EXPECT_FALSE(has_link(99));
    EXPECT_EQ(audio_mode(), AudioProcessManager::IDLE);
    EXPECT_TRUE(leave_button()->is_disabled());
    EXPECT_EQ(selector()->is_disabled(), !owner);
    EXPECT_EQ(selector()->get_selected(), 2);
    EXPECT_EQ(lobby->get_difficulty(), 2);
    EXPECT_EQ(lobby->is_lobby_owner(), owner);
    EXPECT_EQ(row_ids_in_order(), std::vector<std::int64_t>{LOCAL_ID});
    EXPECT_EQ(text_of(top_label(LobbyScreen::PLAYER_NAME_LABEL_NAME)->get_text()), "Me");
    EXPECT_EQ(text_of(top_label(LobbyScreen::PLAYER_LEVEL_LABEL_NAME)->get_text()), "3");
    EXPECT_EQ(count_log("Successfully joined room ABCD", "INFO"), 1U);
    EXPECT_TRUE(start_button()->is_disabled()) << "the only row is not ready";
}

INSTANTIATE_TEST_SUITE_P(Owner, NewRoomTest, ::testing::Bool(),
                         [](const auto &row) { return row.param ? std::string("Owner") : std::string("Member"); });

// Joining another room by its code while a join of the old room is being set up: the new room's
// snapshot ends that join whatever the number of players, so its new owner can start.
TEST_F(LobbyRoomTest, JoiningAnotherRoomByCodeEndsTheJoinsOfTheOldOne) {
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);
    start_join(99);
    const std::size_t joins = requests_of(flatsync::SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM);
    UserInput user;
    auto *code = under<LineEdit>({LobbyScreen::TOP_BAR_NAME, LobbyScreen::LOBBY_ROOM_CONNECTOR_NAME,
                                  LobbyRoomConnector::LOBBY_CODE_TEXT_EDIT_NAME});
    user.click_on(code);
    user.key_tap(KEY_END);
    for (std::int64_t left = code->get_text().length(); left > 0; --left) {
        user.key_tap(KEY_BACKSPACE);
    }
    user.type_text("OTHER");
    user.click_on(under<Button>({LobbyScreen::TOP_BAR_NAME, LobbyScreen::LOBBY_ROOM_CONNECTOR_NAME,
                                 LobbyRoomConnector::JOIN_LOBBY_BUTTON_NAME}));
    ASSERT_TRUE(await_request(flatsync::SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM, joins));

    // The new room of two; later it is handed to the local player, everyone ready.
    Snapshot room = room_of({other_player(30, false, true), local_player(false)}, false);
    room.key = "OTHER";
    room.joined = true;
    feed(server_messages::snapshot(room));
    EXPECT_TRUE(pending_joins().empty());
    EXPECT_FALSE(has_link(99));
    feed(server_messages::snapshot(room_of({other_player(30, true), local_player(true, true)}, true)));

    EXPECT_FALSE(start_button()->is_disabled());
}

// A later snapshot keeps the chat, drops the rows of players no longer listed and orders the rest
// owner first; with several players the voices go over the network and the room can be left.
TEST_F(LobbyRoomTest, LaterSnapshotReplacesTheRowsAndKeepsTheChat) {
    ASSERT_NE(boot_in_room_with({other_player(20), other_player(30)}), nullptr);
    feed(server_messages::chat(20, std::string("hello")));
    ASSERT_EQ(chat().size(), 1U);

    const Snapshot room = room_of({other_player(40), local_player(false), other_player(30, true, true)}, false);
    feed(server_messages::snapshot(room));

    EXPECT_EQ(count_log("Received game room snapshot for room ROOM1", "WARNING"), 2U);
    EXPECT_EQ(chat().size(), 1U);
    EXPECT_EQ(row_ids_in_order(), (std::vector<std::int64_t>{30, LOCAL_ID, 40}));
    EXPECT_EQ(players()->get_player_count(), 3);
    EXPECT_EQ(audio_mode(), AudioProcessManager::NETWORK);
    EXPECT_FALSE(leave_button()->is_disabled());
    EXPECT_TRUE(selector()->is_disabled());
    EXPECT_TRUE(start_button()->is_disabled());
    // Only the owner may kick or hand over; only the own row readies.
    EXPECT_TRUE(row_button(40, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
    EXPECT_FALSE(row_button(LOCAL_ID, LobbyPlayer::READY_BUTTON_NAME)->is_disabled());
    EXPECT_TRUE(row_button(40, LobbyPlayer::READY_BUTTON_NAME)->is_disabled());
}

// A row shows the server's record: the own name in blue, the ready state in words and colour, the
// controls the owner may use, and a character reduced to the game's six.
TEST_F(LobbyRoomTest, RowsShowTheServersRecord) {
    Player ready_other = other_player(20, true);
    ready_other.character = 13;
    Player nameless = other_player(30);
    nameless.name = std::nullopt;
    nameless.level = 0;
    nameless.character = INT32_MIN;
    Player me = local_player(true, false);
    me.character = -1;
    ASSERT_NE(boot_in_room(room_of({me, ready_other, nameless})), nullptr);

    LobbyPlayer *own = row(LOCAL_ID);
    LobbyPlayer *other = row(20);
    LobbyPlayer *unnamed = row(30);
    ASSERT_NE(own, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_TRUE(own->is_local_authority());
    EXPECT_FALSE(other->is_local_authority());
    EXPECT_EQ(own->get_node<Label>(LobbyPlayer::PLAYER_NAME_LABEL_NAME)->get_theme_color("font_color"),
              GDColours::BLUE);
    EXPECT_EQ(other->get_node<Label>(LobbyPlayer::PLAYER_NAME_LABEL_NAME)->get_theme_color("font_color"),
              GDColours::WHITE);
    EXPECT_EQ(text_of(other->get_player_name()), "Player20");
    EXPECT_EQ(text_of(unnamed->get_player_name()), "");
    EXPECT_EQ(other->get_level(), 2);
    EXPECT_TRUE(other->is_ready());
    EXPECT_EQ(text_of(other->get_node<Label>(LobbyPlayer::STATUS_LABEL_NAME)->get_text()), LobbyPlayer::READY_TEXT);
    EXPECT_EQ(other->get_node<Label>(LobbyPlayer::STATUS_LABEL_NAME)->get_theme_color("font_color"), GDColours::GREEN);
    EXPECT_EQ(text_of(own->get_node<Label>(LobbyPlayer::STATUS_LABEL_NAME)->get_text()), LobbyPlayer::NOT_READY_TEXT);
    EXPECT_EQ(own->get_node<Label>(LobbyPlayer::STATUS_LABEL_NAME)->get_theme_color("font_color"), GDColours::RED);
    EXPECT_FALSE(row_button(20, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
    EXPECT_FALSE(row_button(20, LobbyPlayer::OWNER_BUTTON_NAME)->is_disabled());
    EXPECT_TRUE(row_button(LOCAL_ID, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
    EXPECT_EQ(own->get_character_id(), 5);
    EXPECT_EQ(other->get_character_id(), 1);
    EXPECT_EQ(unnamed->get_character_id(), 4);
    EXPECT_TRUE(own->is_lobby_owner());
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
}

struct CountCase {
    const char *name;
    std::optional<std::int32_t> claimed;
    std::optional<std::vector<std::int64_t>> listed;
    std::vector<std::int64_t> shown;
};

// The local player's id, then `others` more from 20 up, ascending.
std::vector<std::int64_t> local_and_others(std::size_t others) {
    std::vector<std::int64_t> ids{LOCAL_ID};
    for (std::int64_t id = 20; ids.size() <= others; ++id) {
        ids.push_back(id);
    }
    return ids;
}

void PrintTo(const CountCase &row, std::ostream *out) {
    *out << row.name;
}

class SnapshotCountTest : public LobbyRoomTest, public ::testing::WithParamInterface<CountCase> {};

// Only the first `player_count` entries are read, and never one past the list; rows of players
// not read are removed.
TEST_P(SnapshotCountTest, ReadsNoMoreEntriesThanClaimedOrListed) {
    const CountCase &row_case = GetParam();
    ASSERT_NE(boot_in_room_with({other_player(20), other_player(30)}), nullptr);

    Snapshot room = room_of({});
    room.count = row_case.claimed;
    room.players = std::nullopt;
    if (row_case.listed) {
        room.players = std::vector<Player>{};
        for (const std::int64_t id : *row_case.listed) {
            room.players->push_back(id == LOCAL_ID ? local_player() : other_player(id));
        }
    }
    feed(server_messages::snapshot(room));

    std::vector<std::int64_t> shown = row_ids_in_order();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, row_case.shown);
    EXPECT_EQ(audio_mode(), row_case.shown.size() >= 2U ? AudioProcessManager::NETWORK : AudioProcessManager::IDLE);
    EXPECT_EQ(leave_button()->is_disabled(), row_case.shown.size() < 2U);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, SnapshotCountTest,
    ::testing::Values(CountCase{"FewerThanListed", 2, std::vector<std::int64_t>{LOCAL_ID, 20, 30}, {LOCAL_ID, 20}},
                      CountCase{"MoreThanListed", 5, std::vector<std::int64_t>{LOCAL_ID, 30}, {LOCAL_ID, 30}},
                      CountCase{"Negative", -1, std::vector<std::int64_t>{LOCAL_ID, 20}, {LOCAL_ID, 20}},
                      CountCase{"ListLeftOut", 3, std::nullopt, {}},
                      CountCase{"Zero", 0, std::vector<std::int64_t>{LOCAL_ID}, {}},
                      CountCase{"RoomOfSix", std::nullopt, local_and_others(5), local_and_others(5)},
                      CountCase{"MoreThanARoomHolds", std::nullopt, local_and_others(game_room::MAX_PLAYERS + 1),
                                local_and_others(game_room::MAX_PLAYERS - 1)}),
    [](const auto &row) { return std::string(row.param.name); });

// A server listing a hundred thousand players: the lobby reads as many as a room holds, says how
// many it left out, shows them owner first then by id in child order as on screen, and goes on
// running frames.
TEST_F(LobbyRoomTest, HugeSnapshotIsReadOnlyAsFarAsARoomHolds) {
    constexpr std::int64_t LISTED = 100000;
    ASSERT_NE(boot_in_room_with({other_player(20), other_player(30)}), nullptr);
    std::vector<Player> listed{other_player(50), other_player(30), other_player(40, false, true), local_player(false)};
    std::vector<std::int64_t> expected{40, LOCAL_ID, 30, 50};
    for (std::int64_t id = 1000; listed.size() < static_cast<std::size_t>(LISTED); ++id) {
        listed.push_back(other_player(id));
        if (expected.size() < game_room::MAX_PLAYERS) {
            expected.push_back(id);
        }
    }
    const std::uint64_t frames_before = Engine::get_singleton()->get_process_frames();

    feed(server_messages::snapshot(room_of(listed, false)));
    engine.iterations(3);

    EXPECT_GE(Engine::get_singleton()->get_process_frames(), frames_before + 3);
    EXPECT_EQ(row_ids_in_order(), expected);
    std::vector<std::int64_t> children;
    players()->for_each_player([&](LobbyPlayer *row) { children.push_back(row->get_player_id()); });
    EXPECT_EQ(children, expected) << "the child order is the order on screen";
    EXPECT_EQ(static_cast<std::size_t>(players()->get_player_count()), game_room::MAX_PLAYERS);
    EXPECT_EQ(count_log(fmt::format("Leaving out {} of the 100000 players of the room snapshot: a room holds {}",
                                    LISTED - static_cast<std::int64_t>(game_room::MAX_PLAYERS), game_room::MAX_PLAYERS),
                        "WARNING"),
              1U);
}

// A room as large as a room may be is shown whole, without a warning.
TEST_F(LobbyRoomTest, SnapshotOfARoomAsLargeAsARoomHoldsIsShownWhole) {
    std::vector<Player> listed{local_player()};
    std::vector<std::int64_t> expected{LOCAL_ID};
    for (std::int64_t id = 20; listed.size() < game_room::MAX_PLAYERS; ++id) {
        listed.push_back(other_player(id));
        expected.push_back(id);
    }
    ASSERT_NE(boot_in_room(room_of(listed)), nullptr);

    EXPECT_EQ(row_ids_in_order(), expected);
    EXPECT_EQ(count_log("Leaving out", "WARNING"), 0U);
}

// A room whose difficulty the selector cannot show keeps the one shown.
TEST_F(LobbyRoomTest, SnapshotWithAnUnknownDifficultyKeepsTheSelector) {
    ASSERT_NE(boot_in_room(room_of({local_player()}, true, 0)), nullptr);
    for (const std::int32_t unknown : {3, -1, INT32_MAX}) {
        feed(server_messages::snapshot(room_of({local_player()}, true, unknown)));
        EXPECT_EQ(lobby->get_difficulty(), 0);
        EXPECT_EQ(selector()->get_selected(), 0);
    }
    EXPECT_EQ(count_log("Keeping the difficulty easy", "WARNING"), 3U);
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
}

// Chat lines come only from players with a row, the server echoing the local player's own.
TEST_F(LobbyRoomTest, ChatShowsLinesOfKnownPlayersOnly) {
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);

    feed(server_messages::chat(20, std::string("hi there")));
    feed(server_messages::chat(LOCAL_ID, std::string("héllo")));
    feed(server_messages::chat(77, std::string("ghost")));
    feed(server_messages::chat(20, std::nullopt));

    EXPECT_EQ(chat(), (std::vector<ChatLine>{{"Player20: hi there", false}, {"Me: héllo", false}}));
    EXPECT_EQ(count_log("Received a message 'héllo' of length 6 from player: ", "INFO"), 1U);
    EXPECT_EQ(count_log("Received a message 'ghost' of length 5 from a non-existent player id: 77. Ignoring the "
                        "message.",
                        "WARNING"),
              1U);
    EXPECT_EQ(count_log("Dropping a chat message without its text", "WARNING"), 1U);
}

// The scene's chat list grows with its lines, and the chat keeps the newest of them in view,
// long after the first screenful; the list spans its container beside the bar then shown, as the
// engine lays out the scene's size flags.
TEST_F(LobbyRoomTest, ChatKeepsItsNewestLineInView) {
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);
    auto *scroll =
        under<ScrollContainer>({LobbyScreen::LOBBY_CHAT_INTERFACE_NAME, LobbyChatInterface::SCROLL_CONTAINER_NAME});
    auto *list = under<ItemList>({LobbyScreen::LOBBY_CHAT_INTERFACE_NAME, LobbyChatInterface::SCROLL_CONTAINER_NAME,
                                  LobbyChatInterface::CHAT_MESSAGES_LIST_NAME});
    // Rows are ItemList::ROW_HEIGHT high, top to bottom from the list's top.
    const auto newest_in_view = [&] {
        const real_t view_top = scroll->get_global_position().y;
        const real_t view_bottom = view_top + scroll->get_size().y;
        const real_t top = list->get_global_position().y + ItemList::ROW_HEIGHT * real_t(list->get_item_count() - 1);
        return top >= view_top && top + ItemList::ROW_HEIGHT <= view_bottom;
    };

    constexpr int LINES = 40;
    for (int line = 0; line < LINES; ++line) {
        feed(server_messages::chat(20, "line " + std::to_string(line)));
        ASSERT_TRUE(iterate_until(newest_in_view)) << "line " << line << " out of sight";
    }
    EXPECT_EQ(list->get_item_count(), LINES);
    EXPECT_GT(scroll->get_v_scroll(), 0);
    const VScrollBar *bar = scroll->get_v_scroll_bar();
    ASSERT_TRUE(bar->is_visible());
    EXPECT_GT(list->get_size().x, 0.0f);
    EXPECT_EQ(list->get_size().x, scroll->get_size().x - bar->get_combined_minimum_size().x);
    EXPECT_TRUE(newest_in_view());
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
}

// The players' list keeps the scene's width, short of its container's, with or without the bar
// that a full room's rows bring.
TEST_F(LobbyRoomTest, PlayersListKeepsItsWidth) {
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);
    const VScrollBar *bar = under<ScrollContainer>({LobbyScreen::PLAYERS_SCROLL_CONTAINER_NAME})->get_v_scroll_bar();
    engine.iterations(1);
    ASSERT_FALSE(bar->is_visible());
    EXPECT_EQ(players()->get_size().x, 720.0f);

    feed(server_messages::snapshot(room_of({local_player(), other_player(20), other_player(30), other_player(40)})));
    ASSERT_TRUE(iterate_until([&] { return bar->is_visible(); })) << "four rows overflow the view";
    EXPECT_EQ(players()->get_size().x, 720.0f);
}

struct DifficultyCase {
    const char *name;
    std::int32_t sent;
    std::int32_t shown;
    std::vector<ChatLine> lines;
};

void PrintTo(const DifficultyCase &row, std::ostream *out) {
    *out << row.name;
}

class DifficultyTest : public LobbyRoomTest, public ::testing::WithParamInterface<DifficultyCase> {};

// A new difficulty is selected and announced; the same one only selected again; one the game
// does not know is ignored. The owner gets the selector back in every case.
TEST_P(DifficultyTest, SelectsAndAnnouncesOnlyAChange) {
    const DifficultyCase &row_case = GetParam();
    ASSERT_NE(boot_in_room(room_of({local_player()})), nullptr);
    selector()->set_disabled(true); // as the owner's own change leaves it

    feed(server_messages::difficulty_changed(row_case.sent));

    EXPECT_EQ(selector()->get_selected(), row_case.shown);
    EXPECT_EQ(lobby->get_difficulty(), row_case.shown);
    EXPECT_FALSE(selector()->is_disabled());
    EXPECT_EQ(chat(), row_case.lines);
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Values, DifficultyTest,
    ::testing::Values(DifficultyCase{"Hard", 2, 2, {{"The game difficulty is now set on hard mode", false}}},
                      DifficultyCase{"Easy", 0, 0, {{"The game difficulty is now set on easy mode", false}}},
                      DifficultyCase{"Same", 1, 1, {}}, DifficultyCase{"AboveHard", 3, 1, {}},
                      DifficultyCase{"Negative", -2, 1, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct RefusedDifficultyCase {
    const char *name;
    // The server's answer to an earlier change, if any, after the room's snapshot (medium).
    std::optional<std::int32_t> confirmed_change;
    std::int32_t confirmed;
};

void PrintTo(const RefusedDifficultyCase &row, std::ostream *out) {
    *out << row.name;
}

class RefusedDifficultyTest : public LobbyRoomTest, public ::testing::WithParamInterface<RefusedDifficultyCase> {};

// The owner picks a difficulty the server refuses: the selector comes back usable, showing the
// difficulty the server last confirmed, which the lobby keeps.
TEST_P(RefusedDifficultyTest, ShowsTheConfirmedDifficultyAndGivesTheSelectorBack) {
    const RefusedDifficultyCase &row_case = GetParam();
    ASSERT_NE(boot_in_room(room_of({local_player()}, true, 1)), nullptr);
    UserInput user;
    const auto pick = [&](std::int32_t index) {
        const std::size_t sent = requests_of(flatsync::SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED);
        user.pick_option(selector(), index);
        return await_request(flatsync::SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED, sent);
    };
    if (row_case.confirmed_change) {
        ASSERT_TRUE(pick(*row_case.confirmed_change));
        feed(server_messages::difficulty_changed(*row_case.confirmed_change));
    }
    ASSERT_FALSE(selector()->is_disabled());

    ASSERT_TRUE(pick(2));
    ASSERT_TRUE(selector()->is_disabled());
    ASSERT_EQ(lobby->get_difficulty(), 2);
    feed(server_messages::error(flatsync::SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED,
                                flatsync::Validator_PLAYER_IS_A_LOBBY_OWNER));

    EXPECT_FALSE(selector()->is_disabled());
    EXPECT_EQ(selector()->get_selected(), row_case.confirmed);
    EXPECT_EQ(lobby->get_difficulty(), row_case.confirmed);
    EXPECT_EQ(chat(), (std::vector<ChatLine>{{"Failed to change the game difficulty.", true},
                                             {"You are not the lobby owner.", true}}));
}

INSTANTIATE_TEST_SUITE_P(Confirmations, RefusedDifficultyTest,
                         ::testing::Values(RefusedDifficultyCase{"BySnapshot", std::nullopt, 1},
                                           RefusedDifficultyCase{"ByEarlierChange", 0, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// The move to the game fills the session with the server's players and leaves the lobby.
TEST_F(LobbyRoomTest, MoveToTheGameFillsTheSessionAndLeaves) {
    ASSERT_NE(boot_in_room_with({other_player(20)}, false, true), nullptr);

    feed(server_messages::move_to_game(
        std::vector<server_messages::GameEntry>{
            {.id = 20, .name = "Player20", .level = 2, .owner = true, .character = 3, .spawn_index = 1},
            {.id = LOCAL_ID, .name = "Me", .level = 3, .owner = false, .character = 5, .spawn_index = 0},
            {.id = 20, .name = "Again", .level = 1, .owner = false, .character = 0, .spawn_index = 4}},
        2));
    engine.iterations(1);

    EXPECT_NE(current_scene(), lobby);
    GameSessionData *data = session();
    ASSERT_EQ(data->get_players().size(), 2U);
    const GamePlayer &first = data->get_players().at(20);
    EXPECT_EQ(first.get_username(), "Player20");
    EXPECT_TRUE(first.is_lobby_owner());
    EXPECT_EQ(first.get_spawn_index(), 1);
    EXPECT_EQ(first.get_character_id(), 3);
    EXPECT_EQ(data->get_players().at(LOCAL_ID).get_spawn_index(), 0);
    EXPECT_FALSE(data->is_lobby_owner());
    EXPECT_EQ(data->get_local_player_id(), LOCAL_ID);
    EXPECT_EQ(data->get_difficulty(), 2);
}

// The local player's owner flag comes from its own entry.
TEST_F(LobbyRoomTest, MoveToTheGameTakesTheOwnerFlagFromTheLocalEntry) {
    ASSERT_NE(boot_in_room_with({other_player(20)}, true, true), nullptr);
    feed(server_messages::move_to_game(
        std::vector<server_messages::GameEntry>{
            {.id = LOCAL_ID, .name = "Me", .level = 1, .owner = true, .character = 0, .spawn_index = 0},
            {.id = 20, .name = "Player20", .level = 1, .owner = false, .character = 0, .spawn_index = 1}},
        0));
    EXPECT_TRUE(session()->is_lobby_owner());
    EXPECT_EQ(session()->get_difficulty(), 0);
}

struct ErrorCase {
    const char *name;
    std::int32_t request_type;
    std::uint8_t validator;
    const char *first_line;
    const char *second_line;
    const char *log_names; // "type. Validator: validator"
};

void PrintTo(const ErrorCase &row, std::ostream *out) {
    *out << row.name;
}

class ErrorResponseTest : public LobbyRoomTest, public ::testing::WithParamInterface<ErrorCase> {};

// Two red lines, the refused request first, then the reason; logged with both names.
TEST_P(ErrorResponseTest, ShowsTheRefusedRequestAndTheReasonInRed) {
    const ErrorCase &row_case = GetParam();
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);

    feed(server_messages::error(row_case.request_type, row_case.validator));

    EXPECT_EQ(chat(), (std::vector<ChatLine>{{row_case.first_line, true}, {row_case.second_line, true}}));
    EXPECT_EQ(count_log(std::string("Received an error response for request type: ") + row_case.log_names +
                            ". Message: " + row_case.first_line + " " + row_case.second_line,
                        "ERROR"),
              1U);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ErrorResponseTest,
    ::testing::Values(
        ErrorCase{"Join", 4, 10, "Failed to join the game game.", "The game room doesn't exist.",
                  "SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM. Validator: Validator_GAME_ROOM_EXISTS"},
        ErrorCase{"JoinInTheLowByte", 260, 15, "Failed to join the game game.", "The game room is full.",
                  "SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM. Validator: Validator_GAME_ROOM_IS_NOT_FULL"},
        ErrorCase{"Leave", 12, 12, "Failed to leave the game room.", "Player is not in a valid state.",
                  "SYNC_MESSAGE_TYPE_REQUEST_LEAVE_ROOM. Validator: Validator_PLAYER_IN_STATE"},
        ErrorCase{"PlayerChange", 13, 5, "Failed to update player in game room.", "You are not the lobby owner.",
                  "SYNC_MESSAGE_TYPE_REQUEST_GAME_ROOM_PLAYER_CHANGE. Validator: Validator_PLAYER_IS_A_LOBBY_OWNER"},
        ErrorCase{"Chat", 15, 16, "Failed to send chat message.", "The chat message is valid.",
                  "SYNC_MESSAGE_TYPE_REQUEST_CHAT_MESSAGE. Validator: Validator_VALID_CHAT_MESSAGE"},
        ErrorCase{"Difficulty", 17, 1, "Failed to change the game difficulty.", "You are not authenticated.",
                  "SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED. Validator: Validator_PLAYER_AUTHENTICATED"},
        ErrorCase{"Start", 19, 13, "Failed to start the game.", "Not everyone is ready.",
                  "SYNC_MESSAGE_TYPE_REQUEST_START_GAME. Validator: Validator_GAME_ROOM_EVERYONE_READY"},
        ErrorCase{"OtherRequest", 11, 0, "An error occurred.", "Unknown error.",
                  "SYNC_MESSAGE_TYPE_REQUEST_ICE_CONNECTION_STATUS. Validator: Validator_UNKNOWN"},
        ErrorCase{"UnnamedTypeAndValidator", 200, 200, "An error occurred.", "Unknown error.", ". Validator: "}),
    [](const auto &row) { return std::string(row.param.name); });

// Every check the server names has its own text; anything else is unknown.
TEST(ErrorMessageTest, EveryValidatorHasItsText) {
    const std::vector<std::pair<std::int8_t, std::string>> texts{
        {0, "Unknown error."},
        {1, "You are not authenticated."},
        {2, "Action must be performed against yourself."},
        {3, "Action must not be performed against yourself."},
        {4, "You are banned."},
        {5, "You are not the lobby owner."},
        {6, "Target player must not be the lobby owner."},
        {7, "Request expired."},
        {8, "Invalid network credentials."},
        {9, "Missing joining player."},
        {10, "The game room doesn't exist."},
        {11, "The game room is not in a valid state."},
        {12, "Player is not in a valid state."},
        {13, "Not everyone is ready."},
        {14, "You are already in the game room."},
        {15, "The game room is full."},
        {16, "The chat message is valid."},
        {17, "Unknown error."},
        {-1, "Unknown error."},
    };
    for (const auto &[value, text] : texts) {
        EXPECT_EQ(LobbyScreen::get_error_message(static_cast<flatsync::Validator>(value)), text) << int{value};
    }
}

// A refused start gives the owner the screen back at once: exit, start, the rows' and the
// connector's buttons and the selector.
TEST_F(LobbyRoomTest, RefusedStartUnlocksTheScreen) {
    ASSERT_NE(boot_in_room_with({other_player(20)}, true, true), nullptr);
    lobby->lock_ui(true);
    ASSERT_TRUE(exit_button()->is_disabled());

    feed(server_messages::error(flatsync::SYNC_MESSAGE_TYPE_REQUEST_START_GAME,
                                flatsync::Validator_GAME_ROOM_EVERYONE_READY));

    EXPECT_FALSE(exit_button()->is_disabled());
    EXPECT_FALSE(start_button()->is_disabled());
    EXPECT_FALSE(selector()->is_disabled());
    EXPECT_FALSE(row_button(20, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
    EXPECT_FALSE(leave_button()->is_disabled());
}

struct EmptyMoveCase {
    const char *name;
    std::function<PackedByteArray()> bytes;
};

void PrintTo(const EmptyMoveCase &row, std::ostream *out) {
    *out << row.name;
}

class EmptyMoveTest : public LobbyRoomTest, public ::testing::WithParamInterface<EmptyMoveCase> {};

// The owner starts and the server answers with a move that holds no game: the start failed, so
// the screen is given back as after a refused start, and the owner may leave or start again.
TEST_P(EmptyMoveTest, UnlocksTheOwnersStartedScreen) {
    ASSERT_NE(boot_in_room_with({other_player(20)}, true, true), nullptr);
    UserInput user;
    user.click_on(start_button());
    ASSERT_TRUE(await_request(flatsync::SYNC_MESSAGE_TYPE_REQUEST_START_GAME, 0));
    ASSERT_TRUE(exit_button()->is_disabled());
    const std::size_t requests = server.received_types().size();

    feed(GetParam().bytes());
    engine.iterations(3);

    EXPECT_EQ(current_scene(), lobby);
    EXPECT_EQ(chat(), (std::vector<ChatLine>{{"Failed to start the game.", true}}));
    EXPECT_FALSE(exit_button()->is_disabled());
    EXPECT_FALSE(start_button()->is_disabled());
    EXPECT_FALSE(selector()->is_disabled());
    EXPECT_FALSE(row_button(20, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
    EXPECT_FALSE(leave_button()->is_disabled());
    EXPECT_EQ(server.received_types().size(), requests);

    user.action_press("ui_cancel");
    user.action_release("ui_cancel");
    EXPECT_TRUE(iterate_until([&] {
        const Node *scene = current_scene();
        return scene != nullptr && scene->get_scene_file_path() == String(screen_scenes::HOME);
    }));
}

// A member, who started nothing, drops it: nothing of its screen changes.
TEST_P(EmptyMoveTest, IsDroppedByAMember) {
    ASSERT_NE(boot_in_room_with({other_player(20, true, true)}, false, true), nullptr);

    feed(GetParam().bytes());
    engine.iterations(3);

    EXPECT_EQ(current_scene(), lobby);
    EXPECT_TRUE(chat().empty());
    EXPECT_TRUE(start_button()->is_disabled());
    EXPECT_TRUE(selector()->is_disabled());
    EXPECT_TRUE(row_button(20, LobbyPlayer::KICK_BUTTON_NAME)->is_disabled());
}

INSTANTIATE_TEST_SUITE_P(
    Moves, EmptyMoveTest,
    ::testing::Values(
        EmptyMoveCase{
            "WithoutBody",
            [] { return server_messages::without_body(flatsync::SYNC_MESSAGE_TYPE_RESPONSE_MOVE_TO_GAME_SCREEN); }},
        EmptyMoveCase{"WithoutPlayers", [] { return server_messages::move_to_game(std::nullopt, 1); }},
        EmptyMoveCase{"WithNoPlayers",
                      [] { return server_messages::move_to_game(std::vector<server_messages::GameEntry>{}, 1); }}),
    [](const auto &row) { return std::string(row.param.name); });

// Other refusals leave a locked screen locked.
TEST_F(LobbyRoomTest, OtherRefusalsLeaveTheLockAlone) {
    ASSERT_NE(boot_in_room_with({other_player(20)}, true, true), nullptr);
    lobby->lock_ui(true);
    feed(server_messages::error(flatsync::SYNC_MESSAGE_TYPE_REQUEST_CHAT_MESSAGE, 0));
    EXPECT_TRUE(exit_button()->is_disabled());
    EXPECT_TRUE(start_button()->is_disabled());
    EXPECT_TRUE(selector()->is_disabled());
}

struct HostileCase {
    const char *name;
    std::function<PackedByteArray()> bytes;
    std::vector<ChatLine> lines; // what the chat holds afterwards
};

void PrintTo(const HostileCase &row, std::ostream *out) {
    *out << row.name;
}

class HostileResponseTest : public LobbyRoomTest, public ::testing::WithParamInterface<HostileCase> {};

// A message without its body or its list changes no row, does not leave the lobby and is not
// answered; only an error response still says that something was refused.
TEST_P(HostileResponseTest, IsDroppedOrReadAsEmpty) {
    ASSERT_NE(boot_in_room_with({other_player(20)}), nullptr);
    const std::size_t requests = server.received_types().size();

    feed(GetParam().bytes());
    engine.iterations(3);

    EXPECT_EQ(current_scene(), lobby);
    EXPECT_EQ(players()->get_player_count(), 2);
    EXPECT_EQ(chat(), GetParam().lines);
    EXPECT_EQ(lobby->get_difficulty(), 1);
    EXPECT_EQ(server.received_types().size(), requests);
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
}

using flatsync::SYNC_MESSAGE_TYPE;

HostileCase no_body(const char *name, SYNC_MESSAGE_TYPE type, std::vector<ChatLine> lines = {}) {
    return {name, [type] { return server_messages::without_body(type); }, std::move(lines)};
}

INSTANTIATE_TEST_SUITE_P(
    Messages, HostileResponseTest,
    ::testing::Values(no_body("SnapshotWithoutBody", flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT),
                      no_body("ChatWithoutBody", flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CHAT_MESSAGE),
                      no_body("DifficultyWithoutBody", flatsync::SYNC_MESSAGE_TYPE_RESPONSE_DIFFICULTY_CHANGED),
                      no_body("PlayerChangeWithoutBody",
                              flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED),
                      no_body("ErrorWithoutBody", flatsync::SYNC_MESSAGE_TYPE_RESPONSE_ERROR,
                              {{"An error occurred.", true}, {"Unknown error.", true}}),
                      HostileCase{"PlayerChangeWithoutPlayer",
                                  [] {
                                      return server_messages::player_changed(flatsync::GameRoomPlayerState_PlayerLeave,
                                                                             std::nullopt);
                                  },
                                  {}}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
