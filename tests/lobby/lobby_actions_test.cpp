// What the user does in the lobby, through the engine's input: the checks made on the spot, the
// changes shown at once, and the requests a recording server receives (none offline).
#include "support/lobby_screen_fixture.hpp"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/line_edit.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/slider.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using flatsync::SYNC_MESSAGE_TYPE;
using godot::standin::testing::UserInput;
using lobby_test::LobbyScreenTest;
using test_support::LoopbackSyncServer;

std::string text_of(const String &text) {
    return GDStringUtil::to_string(text);
}

// A node under `root` by the names on its path.
template <typename T> T *under(const Node *root, std::initializer_list<const char *> names) {
    // Joins the names with "/" and puts no slash before the first, so the path is relative to
    // `root`: {"A", "B"} gives "A/B".
    std::string path;
    for (const char *name : names) {
        path += path.empty() ? name : std::string("/") + name;
    }
    return root->get_node<T>(NodePath(path.c_str()));
}

// Reads the bytes as a flatbuffers SyncMessage root in place. The returned pointer points into
// `message`'s buffer, so that string must outlive every use of the pointer.
const flatsync::SyncMessage *root_of(const std::string &message) {
    return flatsync::GetSyncMessage(message.data());
}

// Adds an offline boot, lookups of the lobby's controls by the screen's name constants, and `act`.
// Tests use `act` to feed input one step at a time.
class LobbyActionsTest : public lobby_test::OnlineLobbyTest {
protected:
    // No server to reach: the lobby falls back to its one-player state, the local player (id 0)
    // owning it.
    LobbyScreen *boot_offline() {
        // The callback gets the lobby's SyncManager. It points the manager at `gone` and then
        // stops that server, so the connection attempt has nothing to reach and the lobby must
        // fall back to offline.
        LobbyScreen *lobby = boot_lobby([this](SyncManager *manager) {
            gone.point(manager);
            gone.stop();
        });
        // Waits only when the boot produced a lobby. A lobby that never goes offline is recorded
        // as a failure but still returned, so the caller's ASSERT_NE decides whether the test goes
        // on.
        if (lobby != nullptr && !wait_for_offline_lobby(lobby)) {
            ADD_FAILURE() << "the lobby never went offline";
        }
        return lobby;
    }

    // Connected and authenticated as `local_id`, shown online (as a room snapshot would leave it,
    // the local player not owning the room), with the rows `row_ids`.
    LobbyScreen *boot_online(std::int64_t local_id, std::initializer_list<std::int64_t> row_ids) {
        // The base boot does the connecting and authenticating. What follows only adds the rows
        // this test wants.
        LobbyScreen *lobby = OnlineLobbyTest::boot_online(local_id);
        if (lobby == nullptr) {
            return nullptr;
        }
        LobbyPlayersList *list = players(lobby);
        // Each id in `row_ids` gets a row in the players list, the local id included when it is
        // listed.
        for (const std::int64_t id : row_ids) {
            list->get_or_create_lobby_player(id);
        }
        // The container height is recomputed after the rows are added. One engine iteration then
        // lets the new rows be processed before a test reads or clicks them.
        list->update_players_container_height();
        engine.iterations(1);
        return lobby;
    }

    static LobbyPlayersList *players(const Node *lobby) {
        return under<LobbyPlayersList>(
            lobby, {LobbyScreen::PLAYERS_SCROLL_CONTAINER_NAME, LobbyScreen::LOBBY_PLAYERS_LIST_NAME});
    }
    static LobbyPlayer *row(const Node *lobby, std::int64_t id) {
        // A missing row becomes nullptr, which the tests check with ASSERT_NE before using it.
        return players(lobby)->get_lobby_player(id).value_or(nullptr);
    }
    static std::string status_text(const Node *lobby) {
        return text_of(
            under<Label>(lobby, {LobbyScreen::BOTTOM_BAR_NAME, LobbyScreen::CONNECTION_STATUS_LABEL_NAME})->get_text());
    }
    static Button *bottom_button(const Node *lobby, const char *name) {
        return under<Button>(lobby, {LobbyScreen::BOTTOM_BAR_NAME, name});
    }
    static OptionButton *selector(const Node *lobby) {
        return under<OptionButton>(lobby, {LobbyScreen::BOTTOM_BAR_NAME, LobbyScreen::DIFFICULTY_SELECTOR_NAME});
    }
    static LineEdit *chat_input(const Node *lobby) {
        return under<LineEdit>(
            lobby, {LobbyScreen::LOBBY_CHAT_INTERFACE_NAME, LobbyChatInterface::CHAT_MESSAGES_LINE_EDIT_NAME});
    }
    static ItemList *chat_lines(const Node *lobby) {
        return under<ItemList>(lobby,
                               {LobbyScreen::LOBBY_CHAT_INTERFACE_NAME, LobbyChatInterface::SCROLL_CONTAINER_NAME,
                                LobbyChatInterface::CHAT_MESSAGES_LIST_NAME});
    }
    static Node *connector(const Node *lobby) {
        return under<Node>(lobby, {LobbyScreen::TOP_BAR_NAME, LobbyScreen::LOBBY_ROOM_CONNECTOR_NAME});
    }

    // Runs the input and then exactly one engine iteration. The engine therefore handles the input
    // and its immediate effects before the next check or input.
    void act(std::function<void()> input) {
        input();
        engine.iterations(1);
    }

    // The server that `boot_offline` points the manager at and stops. Online boots leave it
    // unused.
    LoopbackSyncServer gone;
    // Synthetic clicks, typing, key actions and slider clicks, sent through the engine's input.
    UserInput user;
};

// Offline the ready button toggles the own row with no request, the start rule follows, the
// chosen difficulty is kept though it cannot be sent, and start makes a one-player game.
TEST_F(LobbyActionsTest, OfflineReadyDifficultyAndStartMakeAOnePlayerGame) {
    LobbyScreen *lobby = boot_offline();
    ASSERT_NE(lobby, nullptr);
    LobbyPlayer *own = row(lobby, 0);
    ASSERT_NE(own, nullptr);
    auto *ready = own->get_node<Button>(NodePath(LobbyPlayer::READY_BUTTON_NAME));
    Button *start = bottom_button(lobby, LobbyScreen::START_BUTTON_NAME);

    // Three clicks: ready, unready, ready. With the own row as the only row, the start button's
    // enabled state follows that row's ready state each time.
    act([&] { user.click_on(ready); });
    EXPECT_TRUE(own->is_ready());
    // Offline the ready button stays enabled after the click. Online, in the ReadyOwn case, it is
    // disabled while its request awaits an answer.
    EXPECT_FALSE(ready->is_disabled());
    EXPECT_FALSE(start->is_disabled());
    act([&] { user.click_on(ready); });
    EXPECT_FALSE(own->is_ready());
    EXPECT_TRUE(start->is_disabled());
    act([&] { user.click_on(ready); });
    ASSERT_FALSE(start->is_disabled());

    // Option index 2 is the difficulty the warning below logs as "hard". The warning appears
    // because offline there is nowhere to broadcast it.
    act([&] { user.pick_option(selector(lobby), 2); });
    EXPECT_EQ(lobby->get_difficulty(), 2);
    EXPECT_FALSE(selector(lobby)->is_disabled());
    // Exactly one warning: the setting is still stored locally, and the selector stays enabled.
    EXPECT_EQ(count_log("Failed to broadcast the difficulty game setting: hard", "WARNING"), 1U);

    // The username is read before start because the scene switch frees the lobby. After the click,
    // `lobby` must not be dereferenced, only compared.
    const std::string username = text_of(lobby->get_username());
    act([&] { user.click_on(start); }); // the switch frees the lobby
    EXPECT_NE(current_scene(), lobby);
    // The session node sits under the engine root, so it outlives the lobby scene and holds what
    // the start built.
    auto *session = engine.root()->get_node<GameSessionData>(GameSessionData::NODE_PATH);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->get_players().size(), 1U);
    // Players are stored keyed by id. `begin()->second` is the one entry asserted above.
    const GamePlayer &player = session->get_players().begin()->second;
    EXPECT_EQ(player.get_player_id(), 0);
    EXPECT_TRUE(player.is_lobby_owner());
    EXPECT_EQ(player.get_spawn_index(), 0);
    EXPECT_EQ(player.get_username(), username);
    EXPECT_EQ(session->get_difficulty(), 2);
    EXPECT_EQ(session->get_local_player_id(), 0);
    EXPECT_TRUE(session->is_lobby_owner());
}

// A chat line that cannot be sent (the connection gone before its close is reported) empties the
// input and is not shown, only the server's echo would be; an offline start with other than the
// one own row reports the failure and unlocks the screen.
TEST_F(LobbyActionsTest, UnsentChatIsNotShownAndAStartWithTwoRowsFails) {
    LobbyScreen *lobby = boot_offline();
    ASSERT_NE(lobby, nullptr);
    // The lobby is shown online after an offline boot, so sends are attempted with no connection
    // to carry them.
    lobby->set_online();
    // The chat list's starting count. The assertions below compare against it to show that nothing
    // is added.
    ASSERT_EQ(chat_lines(lobby)->get_item_count(), 1);

    act([&] { user.click_on(chat_input(lobby)); });
    // "héllo" is 5 characters but 6 UTF-8 bytes. The logged "length 5" shows the length is counted
    // in characters.
    act([&] { user.type_text(String::utf8("héllo")); });
    act([&] { user.press_enter(); });
    EXPECT_TRUE(chat_input(lobby)->get_text().is_empty());
    // The count is still 1: a failed send clears the input but adds no line.
    EXPECT_EQ(chat_lines(lobby)->get_item_count(), 1);
    EXPECT_EQ(count_log("Failed to send a chat message message: 'héllo' of length 5 to the game room ", "ERROR"), 1U);

    // Row 9 makes two rows next to the own row 0. The offline start path needs the own row to be
    // the only one.
    players(lobby)->get_or_create_lobby_player(9);
    players(lobby)->update_players_container_height();
    Button *start = bottom_button(lobby, LobbyScreen::START_BUTTON_NAME);
    start->set_disabled(false); // the start rule would not allow it; the guard behind it must hold
    act([&] { user.click_on(start); });
    ItemList *lines = chat_lines(lobby);
    // The failed start appends two lines after the existing one, at indices 1 and 2.
    ASSERT_EQ(lines->get_item_count(), 3);
    EXPECT_EQ(text_of(lines->get_item_text(1)), "Failed to start the game");
    EXPECT_EQ(text_of(lines->get_item_text(2)), "Unknown error - try re-joining the lobby");
    // No scene switch happened. The checks below show that start and exit were unlocked again
    // after the failure.
    EXPECT_EQ(current_scene(), lobby);
    EXPECT_FALSE(start->is_disabled());
    EXPECT_FALSE(bottom_button(lobby, LobbyScreen::EXIT_BUTTON_NAME)->is_disabled());
    EXPECT_TRUE(selector(lobby)->is_disabled()) << "shown online, the player owns no room";
}

// PICK_CHARACTER has no button of its own: it acts by tapping the row's avatar image.
enum class RowAction { KICK, READY, MAKE_OWNER, PICK_CHARACTER };

// One row-action case. `name` doubles as the generated test name and the printed parameter.
struct RowCase {
    const char *name;
    RowAction action;
    std::int64_t target;
    const char *warning;  // empty: none
    bool sent;            // one player-change request for the target
    // Checked only for actions that click a button.
    bool button_disabled; // the acted-on button afterwards
};

// Lets gtest print the case by its name instead of dumping the struct's bytes.
void PrintTo(const RowCase &row, std::ostream *out) {
    *out << row.name;
}

// Two distinct ids, so each case can aim at the own row or at another player's.
constexpr std::int64_t LOCAL_ID = 77;
constexpr std::int64_t OTHER_ID = 5;

class RowActionTest : public LobbyActionsTest, public ::testing::WithParamInterface<RowCase> {};

// A player who does not own the room, on the own row and another's: what is refused on the spot,
// and what reaches the server carrying the row as it is shown.
TEST_P(RowActionTest, RefusedLocallyOrSentWithTheRowAsShown) {
    const RowCase &param = GetParam();
    LobbyScreen *lobby = boot_online(LOCAL_ID, {LOCAL_ID, OTHER_ID});
    ASSERT_NE(lobby, nullptr);
    LobbyPlayer *target = row(lobby, param.target);
    ASSERT_NE(target, nullptr);
    // Snapshots taken before acting. A refused action must leave `was_ready` unchanged, and a sent
    // character pick must differ from `character`.
    const bool was_ready = target->is_ready();
    const std::int32_t character = target->get_character_id();
    // Kick and owner map to their buttons, and every other action to the ready button. For
    // PICK_CHARACTER the ready button is fetched but neither clicked nor checked.
    const char *button_name = param.action == RowAction::KICK         ? LobbyPlayer::KICK_BUTTON_NAME
                              : param.action == RowAction::MAKE_OWNER ? LobbyPlayer::OWNER_BUTTON_NAME
                                                                      : LobbyPlayer::READY_BUTTON_NAME;
    auto *button = target->get_node<Button>(NodePath(button_name));
    if (param.action == RowAction::PICK_CHARACTER) {
        act([&] { user.tap_on(target->get_node<TextureRect>(NodePath(LobbyPlayer::AVATAR_IMAGE_NAME))); });
    } else {
        // The button must be enabled for the click to count as the user's action. The tests start
        // from enabled buttons.
        ASSERT_FALSE(button->is_disabled());
        act([&] { user.click_on(button); });
    }

    // An empty `warning` means the case expects no warning, so no count is checked.
    if (*param.warning != '\0') {
        EXPECT_EQ(count_log(param.warning, "WARNING"), 1U);
    }
    // The number passed and the size asserted are both the expected number of requests: 1 when the
    // case sends, 0 when it is refused.
    const std::vector<std::string> sent = requests(param.sent ? 1 : 0);
    ASSERT_EQ(sent.size(), param.sent ? 1U : 0U);
    if (param.action != RowAction::PICK_CHARACTER) {
        EXPECT_EQ(button->is_disabled(), param.button_disabled);
    }
    // A refused action must change nothing shown. The ready state is the part checked here.
    if (!param.sent) {
        EXPECT_EQ(target->is_ready(), was_ready);
        return;
    }
    const flatsync::SyncMessage *message = root_of(sent.front());
    ASSERT_EQ(message->message_type(), flatsync::SYNC_MESSAGE_TYPE_REQUEST_GAME_ROOM_PLAYER_CHANGE);
    const auto *change = message->message_as_REQUEST_GAME_ROOM_PLAYER_CHANGE();
    ASSERT_NE(change->player(), nullptr);
    EXPECT_EQ(change->player()->player_id(), param.target);
    // The request carries the row as it is shown after the local change. In ReadyOwn the row turns
    // ready at once and the message's is_ready is true.
    if (param.action == RowAction::READY) {
        EXPECT_EQ(change->change(), flatsync::GameRoomPlayerRequestChange_Ready);
        EXPECT_TRUE(target->is_ready()) << "shown at once";
        EXPECT_EQ(change->player()->is_ready(), target->is_ready());
    } else {
        EXPECT_EQ(change->change(), flatsync::GameRoomPlayerRequestChange_Character);
        EXPECT_NE(target->get_character_id(), character) << "shown at once";
        EXPECT_EQ(change->player()->character_id(), target->get_character_id());
    }
    // Matched as a prefix, so this count holds for both the ready and the character change names.
    EXPECT_EQ(count_log("Initiated GameRoomPlayerRequestChange_", "INFO"), 1U);
}

INSTANTIATE_TEST_SUITE_P(
    NotOwner, RowActionTest,
    ::testing::Values(RowCase{"KickAnother", RowAction::KICK, OTHER_ID, "Can't kick the player ", false, false},
                      RowCase{"PromoteAnother", RowAction::MAKE_OWNER, OTHER_ID,
                              "Only lobby owners can promote the player ", false, false},
                      RowCase{"PromoteSelf", RowAction::MAKE_OWNER, LOCAL_ID, "You can't make yourself an owner", false,
                              false},
                      RowCase{"ReadyAnother", RowAction::READY, OTHER_ID, "", false, false},
                      RowCase{"ReadyOwn", RowAction::READY, LOCAL_ID, "", true, true},
                      RowCase{"PickOwnCharacter", RowAction::PICK_CHARACTER, LOCAL_ID, "", true, false}),
    [](const auto &row) { return std::string(row.param.name); });

// `act` drives the input, `sent` is the single request type expected, and `check` inspects that
// request and the screen afterwards.
struct ScreenActionCase {
    const char *name;
    std::function<void(LobbyScreen *, UserInput &)> act;
    SYNC_MESSAGE_TYPE sent;
    std::function<void(const flatsync::SyncMessage *, LobbyScreen *)> check;
};

void PrintTo(const ScreenActionCase &row, std::ostream *out) {
    *out << row.name;
}

// Makes the protected lookups public so that the case lambdas, written outside the class, can call
// them.
class ScreenActionTest : public LobbyActionsTest, public ::testing::WithParamInterface<ScreenActionCase> {
public:
    using LobbyActionsTest::bottom_button;
    using LobbyActionsTest::chat_input;
    using LobbyActionsTest::chat_lines;
    using LobbyActionsTest::connector;
    using LobbyActionsTest::selector;
    using LobbyActionsTest::status_text;
};

// Online each control sends its one request and shows what it promises until the answer.
TEST_P(ScreenActionTest, SendsOneRequestAndLocksWhatAwaitsTheAnswer) {
    const ScreenActionCase &param = GetParam();
    LobbyScreen *lobby = boot_online(LOCAL_ID, {LOCAL_ID, OTHER_ID});
    ASSERT_NE(lobby, nullptr);
    // Enables the leave button so that the Leave case has an enabled button to click. The call is
    // made for every case.
    lobby->enable_leave_button_if_applicable();

    param.act(lobby, user);
    // One iteration after all of a case's input, which may be several steps, before the request is
    // collected.
    engine.iterations(1);

    const std::vector<std::string> sent = requests(1);
    ASSERT_EQ(sent.size(), 1U);
    const flatsync::SyncMessage *message = root_of(sent.front());
    ASSERT_EQ(message->message_type(), param.sent);
    param.check(message, lobby);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ScreenActionTest,
    ::testing::Values(
        ScreenActionCase{
            "Difficulty",
            [](LobbyScreen *lobby, UserInput &user) { user.pick_option(ScreenActionTest::selector(lobby), 0); },
            flatsync::SYNC_MESSAGE_TYPE_REQUEST_DIFFICULTY_CHANGED,
            [](const flatsync::SyncMessage *message, LobbyScreen *lobby) {
                // Option index 0 is sent as difficulty 0 and is also stored locally at once.
                EXPECT_EQ(message->message_as_REQUEST_DIFFICULTY_CHANGED()->difficulty(), 0);
                EXPECT_EQ(lobby->get_difficulty(), 0);
                // The selector stays locked until the server answers the change.
                EXPECT_TRUE(ScreenActionTest::selector(lobby)->is_disabled());
            }},
        ScreenActionCase{"Chat",
                         [](LobbyScreen *lobby, UserInput &user) {
                             user.click_on(ScreenActionTest::chat_input(lobby));
                             user.type_text(String::utf8("hi all"));
                             user.press_enter();
                         },
                         flatsync::SYNC_MESSAGE_TYPE_REQUEST_CHAT_MESSAGE,
                         [](const flatsync::SyncMessage *message, LobbyScreen *lobby) {
                             ASSERT_NE(message->message_as_REQUEST_CHAT_MESSAGE()->message(), nullptr);
                             EXPECT_EQ(message->message_as_REQUEST_CHAT_MESSAGE()->message()->str(), "hi all");
                             EXPECT_TRUE(ScreenActionTest::chat_input(lobby)->get_text().is_empty());
                             // The sent line is not added to the list, so the list stays at 0.
                             // Only the server's echo would add it.
                             EXPECT_EQ(ScreenActionTest::chat_lines(lobby)->get_item_count(), 0);
                         }},
        ScreenActionCase{
            "JoinByCode",
            [](LobbyScreen *lobby, UserInput &user) {
                Node *box = ScreenActionTest::connector(lobby);
                user.click_on(box->get_node<LineEdit>(NodePath(LobbyRoomConnector::LOBBY_CODE_TEXT_EDIT_NAME)));
                // The room key typed into the code field, sent as it is with create_new_room
                // false.
                user.type_text(String("QX7"));
                user.click_on(box->get_node<Button>(NodePath(LobbyRoomConnector::JOIN_LOBBY_BUTTON_NAME)));
            },
            flatsync::SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM,
            [](const flatsync::SyncMessage *message, LobbyScreen *lobby) {
                const auto *join = message->message_as_REQUEST_JOIN_ROOM();
                EXPECT_FALSE(join->create_new_room());
                ASSERT_NE(join->game_room_key(), nullptr);
                EXPECT_EQ(join->game_room_key()->str(), "QX7");
                // The join shows the connecting text and locks exit until the outcome arrives.
                EXPECT_EQ(ScreenActionTest::status_text(lobby), LobbyScreen::CONNECTING_TEXT);
                EXPECT_TRUE(ScreenActionTest::bottom_button(lobby, LobbyScreen::EXIT_BUTTON_NAME)->is_disabled());
            }},
        ScreenActionCase{"Leave",
                         [](LobbyScreen *lobby, UserInput &user) {
                             user.click_on(ScreenActionTest::connector(lobby)->get_node<Button>(
                                 NodePath(LobbyRoomConnector::LEAVE_LOBBY_BUTTON_NAME)));
                         },
                         flatsync::SYNC_MESSAGE_TYPE_REQUEST_LEAVE_ROOM,
                         [](const flatsync::SyncMessage *, LobbyScreen *lobby) {
                             EXPECT_TRUE(ScreenActionTest::connector(lobby)
                                             ->get_node<Button>(NodePath(LobbyRoomConnector::LEAVE_LOBBY_BUTTON_NAME))
                                             ->is_disabled());
                         }},
        ScreenActionCase{
            "Start",
            [](LobbyScreen *lobby, UserInput &user) {
                Button *start = ScreenActionTest::bottom_button(lobby, LobbyScreen::START_BUTTON_NAME);
                start->set_disabled(false); // as for an owner with everyone ready
                user.click_on(start);
            },
            flatsync::SYNC_MESSAGE_TYPE_REQUEST_START_GAME,
            [](const flatsync::SyncMessage *, LobbyScreen *lobby) {
                // While the start awaits the answer, the status text changes and start, exit and
                // the difficulty selector are all locked.
                EXPECT_EQ(ScreenActionTest::status_text(lobby), "Starting game...");
                EXPECT_TRUE(ScreenActionTest::bottom_button(lobby, LobbyScreen::START_BUTTON_NAME)->is_disabled());
                EXPECT_TRUE(ScreenActionTest::bottom_button(lobby, LobbyScreen::EXIT_BUTTON_NAME)->is_disabled());
                EXPECT_TRUE(ScreenActionTest::selector(lobby)->is_disabled());
            }}),
    [](const auto &row) { return std::string(row.param.name); });

// The own row's slider sets both the microphone's gain and the own voice's; another row's
// leaves the microphone alone.
TEST_F(LobbyActionsTest, OnlyTheOwnRowsVolumeSetsTheMicrophoneGain) {
    LobbyScreen *lobby = boot_online(LOCAL_ID, {LOCAL_ID, OTHER_ID});
    ASSERT_NE(lobby, nullptr);
    auto *voice = engine.root()->get_node<VoiceChat>(VoiceChat::NODE_PATH);
    ASSERT_NE(voice, nullptr);
    // Gain before any slider moves. Each check below compares against it.
    const double before = voice->get_mic_boost();

    auto *other_slider = row(lobby, OTHER_ID)->get_node<Slider>(NodePath(LobbyPlayer::OUTPUT_BOOST_SLIDER_PATH));
    // Clicks at 0.9 along the other player's slider.
    act([&] { user.click_slider(other_slider, 0.9); });
    // Guards the next check: without an actual slider change, an unchanged gain would prove
    // nothing.
    ASSERT_NE(other_slider->get_value(), before) << "the click moved the other row's slider";
    EXPECT_EQ(voice->get_mic_boost(), before);

    auto *own_slider = row(lobby, LOCAL_ID)->get_node<Slider>(NodePath(LobbyPlayer::OUTPUT_BOOST_SLIDER_PATH));
    act([&] { user.click_slider(own_slider, 0.9); });
    // The own row's slider value becomes the microphone gain exactly.
    EXPECT_DOUBLE_EQ(voice->get_mic_boost(), own_slider->get_value());
    EXPECT_NE(voice->get_mic_boost(), before);
}

// The push-to-talk key turns the use of captured sound on; typing into the chat releases a held
// key and ignores it until the typing ends.
TEST_F(LobbyActionsTest, TypingReleasesAHeldPushToTalkKeyAndIgnoresIt) {
    LobbyScreen *lobby = boot_online(LOCAL_ID, {LOCAL_ID});
    ASSERT_NE(lobby, nullptr);
    auto *voice = engine.root()->get_node<VoiceChat>(VoiceChat::NODE_PATH);
    ASSERT_NE(voice, nullptr);
    // Capture use starts off, so turning it on can be seen.
    ASSERT_FALSE(voice->is_process_capture_data());

    act([&] { user.action_press(MicToggle::VOICE_CHAT_ACTION); });
    EXPECT_TRUE(voice->is_process_capture_data());

    act([&] { user.click_on(chat_input(lobby)); });
    // Focusing the chat input is enough to end the held push-to-talk, before any key release.
    EXPECT_FALSE(voice->is_process_capture_data()) << "the hold ends when typing starts";
    act([&] { user.action_release(MicToggle::VOICE_CHAT_ACTION); });
    // A fresh press while the input still has focus leaves capture off.
    act([&] { user.action_press(MicToggle::VOICE_CHAT_ACTION); });
    EXPECT_FALSE(voice->is_process_capture_data()) << "the key is ignored while typing";
    // Releases the action so that the test does not end with it held.
    act([&] { user.action_release(MicToggle::VOICE_CHAT_ACTION); });
}

} // namespace
