// The lobby screen from the project's scene over the global service nodes: the states it shows
// on its road to the server, the server's welcome and authentication fed to it as bytes, and what
// it sends back, seen by a loopback server that only records.
#include "support/lobby_screen_fixture.hpp"

#include "debug_config/debug_config.h"
#include "util/gd_colours.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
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

// Converts to std::string so gtest compares and prints plain text against literals and constants.
std::string text_of(const String &text) {
    return GDStringUtil::to_string(text);
}

// Copies raw bytes into a Godot byte array. A zero size skips memcpy, so an empty array's write
// pointer is never handed to it.
PackedByteArray bytes_of(const std::uint8_t *data, std::size_t size) {
    PackedByteArray bytes;
    bytes.resize(static_cast<std::int64_t>(size));
    if (size > 0) {
        std::memcpy(bytes.ptrw(), data, size);
    }
    return bytes;
}

// Wraps a body in a SyncMessage under the given tag and returns the finished bytes. Tag and body
// type are not checked against each other, which request_tag uses to pair a welcome body with a
// request tag.
PackedByteArray finished(flatbuffers::FlatBufferBuilder &builder, SYNC_MESSAGE_TYPE type,
                         flatbuffers::Offset<void> body) {
    builder.Finish(flatsync::CreateSyncMessage(builder, type, body));
    return bytes_of(builder.GetBufferPointer(), builder.GetSize());
}

// The server's welcome; no version field when `version` is empty.
PackedByteArray welcome(const std::optional<std::string> &version) {
    flatbuffers::FlatBufferBuilder builder;
    // A default Offset is 0, which the builder treats as absent, so the field is omitted
    // ("Missing"). An empty string is still written as a present, empty field ("Empty").
    const auto text = version ? builder.CreateString(*version) : flatbuffers::Offset<flatbuffers::String>();
    const auto body = flatsync::CreateWelcomeResponse(builder, text);
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE, body.Union());
}

// Taken from the debug config singleton; every version case below is built from it, so the cases
// follow whatever version the game reports.
std::string game_version() {
    return GameDebugConfig::get_instance().get_game_version();
}

// A lobby over a connection to the recording server: opened before the lobby enters the tree
// (play again's road), or left for the lobby to start.
class ConnectedLobbyTest : public LobbyScreenTest {
protected:
    // The callback gets the manager before the lobby enters the tree. Connecting there and waiting
    // means the lobby finds an open connection, which is the road that sends authentication at
    // once. A null lobby from boot_lobby is passed through unchanged.
    LobbyScreen *boot_connected() {
        LobbyScreen *lobby = boot_lobby([this](SyncManager *manager) {
            server.connect(manager);
            // Waits at most DEADLINE. If it times out, the test fails later through the
            // received-request checks rather than here.
            test_support::wait_until([manager] { return manager->is_connected(); }, DEADLINE);
        });
        if (lobby != nullptr) {
            // The connection's own report, queued before the lobby listened.
            engine.iterations(1);
        }
        return lobby;
    }

    // The requests the server received, once `count` of them arrived (or the deadline passed).
    std::vector<SYNC_MESSAGE_TYPE> received(std::size_t count) {
        // Iterates the engine so the lobby's sends and the server's reads progress. The whole list
        // is returned even when short, so callers compare full vectors and a shortfall shows as a
        // mismatch.
        iterate_until([&] { return server.received_types().size() >= count; });
        return server.received_types();
    }

    // Nothing further arrives within a few round trips: a ping the lobby sends after it would.
    std::vector<SYNC_MESSAGE_TYPE> received_after_settling() {
        engine.iterations(5);
        // All types received so far are returned, so equality with a one-element vector proves
        // nothing else was sent in those five iterations.
        return server.received_types();
    }

    static Label *label(const Node *lobby, const char *path) { return lobby->get_node<Label>(path); }

    // Records the types of requests it receives; boot_connected connects the lobby's manager to
    // it.
    LoopbackSyncServer server;
};

// The first request expected on every connected boot; the vectors below start with it.
constexpr SYNC_MESSAGE_TYPE AUTHENTICATE = flatsync::SYNC_MESSAGE_TYPE_REQUEST_AUTHENTICATE_PLAYER;

// Builds "bar name/child name" from the screen's own constants, so lookups follow any rename in
// LobbyScreen.
template <typename T> T *bottom(const Node *lobby, const char *name) {
    return lobby->get_node<T>(NodePath((std::string(LobbyScreen::BOTTOM_BAR_NAME) + "/" + name).c_str()));
}

template <typename T> T *top(const Node *lobby, const char *name) {
    return lobby->get_node<T>(NodePath((std::string(LobbyScreen::TOP_BAR_NAME) + "/" + name).c_str()));
}

LobbyPlayersList *players_of(const Node *lobby) {
    // The players list sits one level down, inside the scroll container.
    return lobby->get_node<LobbyPlayersList>(
        NodePath((std::string(LobbyScreen::PLAYERS_SCROLL_CONTAINER_NAME) + "/" + LobbyScreen::LOBBY_PLAYERS_LIST_NAME)
                     .c_str()));
}

ItemList *chat_list_of(const Node *lobby) {
    return lobby->get_node<ItemList>(
        NodePath((std::string(LobbyScreen::LOBBY_CHAT_INTERFACE_NAME) + "/" +
                  LobbyChatInterface::SCROLL_CONTAINER_NAME + "/" + LobbyChatInterface::CHAT_MESSAGES_LIST_NAME)
                     .c_str()));
}

// Reads the label's "font_color" theme colour, which the status tests compare against the
// GDColours values.
Color status_colour(const Node *lobby) {
    return bottom<Label>(lobby, LobbyScreen::CONNECTION_STATUS_LABEL_NAME)->get_theme_color("font_color");
}

std::string status_text(const Node *lobby) {
    return text_of(bottom<Label>(lobby, LobbyScreen::CONNECTION_STATUS_LABEL_NAME)->get_text());
}

// The scene holds every node the screen looks up, of the type it needs, where it looks.
TEST_F(LobbyScreenTest, SceneHoldsEveryNodeUnderItsNameAndType) {
    // The scene is instanced but never booted or added to a tree, so only its structure is
    // checked.
    Node *scene = instance(screen_scenes::LOBBY);
    ASSERT_NE(scene, nullptr);
    EXPECT_NE(Object::cast_to<LobbyScreen>(scene), nullptr);
    EXPECT_NE(top<MicToggle>(scene, LobbyScreen::MIC_TOGGLE_NAME), nullptr);
    EXPECT_NE(top<LobbyRoomConnector>(scene, LobbyScreen::LOBBY_ROOM_CONNECTOR_NAME), nullptr);
    EXPECT_NE(top<Label>(scene, LobbyScreen::PLAYER_NAME_LABEL_NAME), nullptr);
    EXPECT_NE(top<Label>(scene, LobbyScreen::PLAYER_LEVEL_LABEL_NAME), nullptr);
    EXPECT_NE(bottom<Label>(scene, LobbyScreen::CONNECTION_STATUS_LABEL_NAME), nullptr);
    EXPECT_NE(bottom<Button>(scene, LobbyScreen::EXIT_BUTTON_NAME), nullptr);
    EXPECT_NE(bottom<Button>(scene, LobbyScreen::START_BUTTON_NAME), nullptr);
    EXPECT_NE(players_of(scene), nullptr);
    EXPECT_NE(scene->get_node<LobbyChatInterface>(LobbyScreen::LOBBY_CHAT_INTERFACE_NAME), nullptr);
    EXPECT_NE(chat_list_of(scene), nullptr);

    // Item index is the difficulty.
    auto *selector = bottom<OptionButton>(scene, LobbyScreen::DIFFICULTY_SELECTOR_NAME);
    ASSERT_NE(selector, nullptr);
    // The count is asserted first so the reads of items 0 to 2 stay in range.
    ASSERT_EQ(selector->get_item_count(), 3);
    EXPECT_EQ(text_of(selector->get_item_text(0)), "Easy");
    EXPECT_EQ(text_of(selector->get_item_text(1)), "Medium");
    EXPECT_EQ(text_of(selector->get_item_text(2)), "Hard");
    // Freed by hand because it was never added to a tree that would own it.
    memdelete(scene);
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
}

// No server to reach: the lobby shows its loading state, starts the connection once, and on the
// failure falls back to the one-player offline state.
TEST_F(LobbyScreenTest, ShowsConnectingThenFallsOfflineWhenTheServerCannotBeReached) {
    LoopbackSyncServer gone;
    LobbyScreen *lobby = boot_lobby([&](SyncManager *manager) {
        // Aiming the manager at the server and stopping it before the lobby starts leaves nothing
        // listening, so the lobby's connection attempt fails.
        gone.point(manager);
        gone.stop();
    });
    ASSERT_NE(lobby, nullptr);

    // These are checked before any iteration of waiting: the loading state is white "connecting",
    // with both buttons and the selector disabled.
    EXPECT_EQ(status_text(lobby), LobbyScreen::CONNECTING_TEXT);
    EXPECT_EQ(status_colour(lobby), GDColours::WHITE);
    EXPECT_TRUE(bottom<Button>(lobby, LobbyScreen::EXIT_BUTTON_NAME)->is_disabled());
    EXPECT_TRUE(bottom<Button>(lobby, LobbyScreen::START_BUTTON_NAME)->is_disabled());
    auto *selector = bottom<OptionButton>(lobby, LobbyScreen::DIFFICULTY_SELECTOR_NAME);
    EXPECT_TRUE(selector->is_disabled());
    // Index 1 is "Medium" in the scene's item order checked above.
    EXPECT_EQ(selector->get_selected(), 1);
    EXPECT_FALSE(top<Label>(lobby, LobbyScreen::PLAYER_NAME_LABEL_NAME)->is_visible());
    EXPECT_FALSE(top<Label>(lobby, LobbyScreen::PLAYER_LEVEL_LABEL_NAME)->is_visible());
    EXPECT_FALSE(lobby->is_lobby_owner());
    EXPECT_EQ(count_log("Starting the Sync services..."), 1U);

    ASSERT_TRUE(wait_for_offline_lobby(lobby));
    EXPECT_EQ(status_text(lobby), LobbyScreen::DISCONNECTED_TEXT);
    EXPECT_EQ(status_colour(lobby), GDColours::RED);
    // Exactly one error log: the failure is reported once.
    EXPECT_EQ(count_log("Websocket client error: "), 1U);
    EXPECT_FALSE(bottom<Button>(lobby, LobbyScreen::EXIT_BUTTON_NAME)->is_disabled());
    EXPECT_TRUE(bottom<Button>(lobby, LobbyScreen::START_BUTTON_NAME)->is_disabled());
    EXPECT_FALSE(selector->is_disabled());
    EXPECT_TRUE(top<Label>(lobby, LobbyScreen::PLAYER_NAME_LABEL_NAME)->is_visible());
    EXPECT_EQ(text_of(top<Label>(lobby, LobbyScreen::PLAYER_NAME_LABEL_NAME)->get_text()),
              text_of(lobby->get_username()));
    // Offline the player's level label shows "1".
    EXPECT_EQ(text_of(top<Label>(lobby, LobbyScreen::PLAYER_LEVEL_LABEL_NAME)->get_text()), "1");
    EXPECT_TRUE(lobby->is_lobby_owner());
    EXPECT_FALSE(lobby->is_authenticated());

    LobbyPlayersList *players = players_of(lobby);
    // Offline the list holds one row, the local player's.
    ASSERT_EQ(players->get_player_count(), 1);
    const std::optional<LobbyPlayer *> row = players->get_lobby_player(0);
    ASSERT_TRUE(row.has_value());
    EXPECT_TRUE((*row)->is_lobby_owner());
    EXPECT_FALSE((*row)->is_ready());
    EXPECT_EQ(text_of((*row)->get_player_name()), text_of(lobby->get_username()));

    ItemList *chat = chat_list_of(lobby);
    ASSERT_EQ(chat->get_item_count(), 1);
    // The single chat line is the offline notice, in red.
    EXPECT_EQ(text_of(chat->get_item_text(0)), LobbyScreen::OFFLINE_CHAT_LINE);
    EXPECT_EQ(chat->get_item_custom_fg_color(0), GDColours::RED);
    // Still one start log after the fallback, so the failure did not trigger a second connection.
    EXPECT_EQ(count_log("Starting the Sync services..."), 1U);
}

// Play again's road: the connection stayed open, so the lobby authenticates at once and does
// not start another connection.
TEST_F(ConnectedLobbyTest, OpenConnectionGetsOneAuthenticationRequestAndNoRestart) {
    LobbyScreen *lobby = boot_connected();
    ASSERT_NE(lobby, nullptr);
    EXPECT_EQ(count_log("Sync service is already connected and the game is up to date. Sending authentication "
                        "request..."),
              1U);
    // The first call waits for the authentication; the settled call proves no second request
    // followed.
    EXPECT_EQ(received(1), std::vector<SYNC_MESSAGE_TYPE>{AUTHENTICATE});
    EXPECT_EQ(received_after_settling(), std::vector<SYNC_MESSAGE_TYPE>{AUTHENTICATE});
    EXPECT_EQ(count_log("Starting the Sync services..."), 1U); // the test's own start
    // One log, from the connection the test itself opened before boot.
    EXPECT_EQ(count_log("Successfully connected to websocket client"), 1U);
    // The status stays at connecting until the server answers.
    EXPECT_EQ(status_text(lobby), LobbyScreen::CONNECTING_TEXT);
}

struct WelcomeCase {
    const char *name;
    std::optional<std::string> version; // empty: the field left out
    // The value expected from game_is_up_to_date after the welcome.
    bool up_to_date;
};

void PrintTo(const WelcomeCase &row, std::ostream *out) {
    *out << row.name;
}

class WelcomeTest : public ConnectedLobbyTest, public ::testing::WithParamInterface<WelcomeCase> {};

// The server's version must equal the game's byte for byte; any other closes the connection and
// asks for an update, also after the close is reported.
TEST_P(WelcomeTest, MatchingVersionAuthenticatesOtherwiseTheLobbyAsksForAnUpdate) {
    const WelcomeCase &row = GetParam();
    LobbyScreen *lobby = boot_connected();
    ASSERT_NE(lobby, nullptr);
    // The initial authentication must have arrived, so the later counts start from one.
    ASSERT_EQ(received(1).size(), 1U);

    // The bytes go straight to the message handler, not through the socket.
    lobby->sync_on_message(welcome(row.version));

    EXPECT_EQ(lobby->game_is_up_to_date(), row.up_to_date);
    if (row.up_to_date) {
        // A matching version sends a second authentication request.
        EXPECT_EQ(received(2), (std::vector<SYNC_MESSAGE_TYPE>{AUTHENTICATE, AUTHENTICATE}));
        EXPECT_EQ(count_log("Connected to Sync services version " + game_version()), 1U);
        EXPECT_EQ(status_text(lobby), LobbyScreen::CONNECTING_TEXT);
        return;
    }
    // An outdated version closes the connection at once.
    EXPECT_FALSE(sync_manager->is_connected());
    EXPECT_EQ(status_text(lobby), LobbyScreen::OUTDATED_TEXT);
    EXPECT_EQ(count_log("Game version is outdated. Current version: " + game_version()), 1U);
    // The lobby also falls back to a one-row room owned by the local player, as it does offline.
    EXPECT_TRUE(lobby->is_lobby_owner());
    EXPECT_EQ(players_of(lobby)->get_player_count(), 1);
    // The closed connection's report keeps the request to update.
    ASSERT_TRUE(iterate_until([&] { return count_log("Websocket client closed") == 1U; }));
    // The close report must not replace the outdated status with the disconnected one.
    EXPECT_EQ(status_text(lobby), LobbyScreen::OUTDATED_TEXT);
    EXPECT_EQ(status_colour(lobby), GDColours::RED);
    // The server saw only the first authentication; an outdated game never sends a second.
    EXPECT_EQ(server.received_types().size(), 1U);
}

// Only exact equality passes: a longer string, a prefix, an empty field and a missing field all
// count as outdated.
INSTANTIATE_TEST_SUITE_P(Versions, WelcomeTest,
                         ::testing::Values(WelcomeCase{"Same", game_version(), true},
                                           WelcomeCase{"Other", game_version() + "1", false},
                                           WelcomeCase{"Prefix", game_version().substr(0, 4), false},
                                           WelcomeCase{"Empty", std::string(), false},
                                           WelcomeCase{"Missing", std::nullopt, false}),
                         [](const auto &row) { return std::string(row.param.name); });

struct AuthenticationCase {
    const char *name;
    bool play_again;
    // The second request the server should receive after the authentication reply.
    SYNC_MESSAGE_TYPE reply;
};

void PrintTo(const AuthenticationCase &row, std::ostream *out) {
    *out << row.name;
}

class AuthenticationTest : public ConnectedLobbyTest, public ::testing::WithParamInterface<AuthenticationCase> {};

// The player id is kept; the play-again flag, read once, picks the room request.
TEST_P(AuthenticationTest, KeepsThePlayerIdAndAsksForARoom) {
    const AuthenticationCase &row = GetParam();
    LobbyScreen *lobby = boot_connected();
    ASSERT_NE(lobby, nullptr);
    ASSERT_EQ(received(1).size(), 1U);
    // The session node lives under the root at its fixed path and is where the play-again flag is
    // set before the reply.
    auto *session = engine.root()->get_node<GameSessionData>(GameSessionData::NODE_PATH);
    ASSERT_NE(session, nullptr);
    session->set_play_again(row.play_again);

    // 77 is the player id carried in the reply and expected in the log line.
    lobby->sync_on_message(server_messages::authenticated(77));

    EXPECT_TRUE(lobby->is_authenticated());
    EXPECT_EQ(count_log("Received authentication response with player id: 77"), 1U);
    // A set flag yields a play-again request and a clear flag a join-room request.
    EXPECT_EQ(received(2), (std::vector<SYNC_MESSAGE_TYPE>{AUTHENTICATE, row.reply}));
    // False in both cases: the lobby consumed the flag when it chose the request.
    EXPECT_FALSE(session->reset_play_again());
}

INSTANTIATE_TEST_SUITE_P(
    PlayAgainFlag, AuthenticationTest,
    ::testing::Values(AuthenticationCase{"Set", true, flatsync::SYNC_MESSAGE_TYPE_REQUEST_PLAY_AGAIN},
                      AuthenticationCase{"Clear", false, flatsync::SYNC_MESSAGE_TYPE_REQUEST_JOIN_ROOM}),
    [](const auto &row) { return std::string(row.param.name); });

struct HostileCase {
    const char *name;
    // A std::function, so each case builds its bytes when the test runs rather than when the suite
    // is instantiated.
    std::function<PackedByteArray()> bytes;
};

void PrintTo(const HostileCase &row, std::ostream *out) {
    *out << row.name;
}

class HostileMessageTest : public ConnectedLobbyTest, public ::testing::WithParamInterface<HostileCase> {};

// Bytes that fail verification, or a message the lobby does not handle, change nothing and are
// not answered.
TEST_P(HostileMessageTest, ChangesNothingAndIsNotAnswered) {
    LobbyScreen *lobby = boot_connected();
    ASSERT_NE(lobby, nullptr);
    ASSERT_EQ(received(1).size(), 1U);

    lobby->sync_on_message(GetParam().bytes());

    // No reply and no state change: still one authentication request, still connected, still
    // connecting.
    EXPECT_EQ(received_after_settling(), std::vector<SYNC_MESSAGE_TYPE>{AUTHENTICATE});
    EXPECT_TRUE(sync_manager->is_connected());
    EXPECT_TRUE(lobby->game_is_up_to_date());
    EXPECT_FALSE(lobby->is_authenticated());
    EXPECT_EQ(status_text(lobby), LobbyScreen::CONNECTING_TEXT);
}

PackedByteArray truncated_welcome() {
    PackedByteArray bytes = welcome(std::string("a version long enough to cut"));
    // Cutting eight bytes leaves offsets that reach past the end, so verification rejects the
    // buffer.
    bytes.resize(bytes.size() - 8);
    return bytes;
}

// A request's tag where the server's responses stand.
PackedByteArray request_tag() {
    flatbuffers::FlatBufferBuilder builder;
    const auto body = flatsync::CreateWelcomeResponse(builder, builder.CreateString(game_version()));
    // A valid welcome body under a request tag: it verifies, but it is not a message the lobby
    // handles.
    return finished(builder, flatsync::SYNC_MESSAGE_TYPE_REQUEST_AUTHENTICATE_PLAYER, body.Union());
}

PackedByteArray no_body() {
    flatbuffers::FlatBufferBuilder builder;
    // A message with neither a type nor a body: it verifies, but carries nothing to handle.
    builder.Finish(flatsync::CreateSyncMessage(builder));
    return bytes_of(builder.GetBufferPointer(), builder.GetSize());
}

// "Garbage" is arbitrary bytes; "Empty" is a zero-length array.
INSTANTIATE_TEST_SUITE_P(Bytes, HostileMessageTest,
                         ::testing::Values(HostileCase{"Empty", [] { return PackedByteArray(); }},
                                           HostileCase{"Garbage",
                                                       [] {
                                                           const std::uint8_t junk[] = {0xff, 0xff, 0xff, 0x7f, 1, 2,
                                                                                        3,    4,    5,    6,    7, 8};
                                                           return bytes_of(junk, sizeof(junk));
                                                       }},
                                           HostileCase{"TruncatedWelcome", truncated_welcome},
                                           HostileCase{"RequestTag", request_tag}, HostileCase{"NoType", no_body}),
                         [](const auto &row) { return std::string(row.param.name); });

// Escape leaves for the home screen only while the exit button is usable.
TEST_F(LobbyScreenTest, CancelLeavesForHomeOnlyWhileExitIsEnabled) {
    LoopbackSyncServer gone;
    LobbyScreen *lobby = boot_lobby([&](SyncManager *manager) {
        gone.point(manager);
        gone.stop();
    });
    ASSERT_NE(lobby, nullptr);
    UserInput user;
    user.action_press("ui_cancel");
    user.action_release("ui_cancel");
    engine.iterations(2);
    // The scene is unchanged because exit is still disabled while the lobby loads.
    EXPECT_EQ(current_scene(), lobby);

    // Once offline, exit is enabled, so a second cancel is expected to leave.
    ASSERT_TRUE(iterate_until([&] { return status_text(lobby) == LobbyScreen::DISCONNECTED_TEXT; }));
    user.action_press("ui_cancel");
    user.action_release("ui_cancel");
    ASSERT_TRUE(iterate_until([&] {
        const Node *scene = current_scene();
        // The check compares the current scene's file path with the home scene, since the scene
        // change happens over later iterations.
        return scene != nullptr && scene->get_scene_file_path() == String(screen_scenes::HOME);
    }));
}

// The start button needs the owner, a room where everyone is ready; the leave button a second
// player. Offline the local player owns a room of one.
TEST_F(LobbyScreenTest, StartNeedsAnOwnerWithEveryoneReadyAndLeaveASecondPlayer) {
    LoopbackSyncServer gone;
    LobbyScreen *lobby = boot_lobby([&](SyncManager *manager) {
        gone.point(manager);
        gone.stop();
    });
    ASSERT_NE(lobby, nullptr);
    auto *start = bottom<Button>(lobby, LobbyScreen::START_BUTTON_NAME);
    // The leave button belongs to the room connector, inside the top bar.
    auto *leave = lobby->get_node<Button>(
        NodePath((std::string(LobbyScreen::TOP_BAR_NAME) + "/" + LobbyScreen::LOBBY_ROOM_CONNECTOR_NAME + "/" +
                  LobbyRoomConnector::LEAVE_LOBBY_BUTTON_NAME)
                     .c_str()));
    LobbyPlayersList *players = players_of(lobby);

    // Loading: not the owner, no rows.
    lobby->enable_start_button_if_applicable();
    EXPECT_TRUE(start->is_disabled());

    ASSERT_TRUE(wait_for_offline_lobby(lobby));
    EXPECT_EQ(status_text(lobby), LobbyScreen::DISCONNECTED_TEXT);
    LobbyPlayer *own = players->get_first_lobby_player();
    ASSERT_NE(own, nullptr);
    // Offline the local player owns the room, but its only row is not ready yet.
    lobby->enable_start_button_if_applicable();
    EXPECT_TRUE(start->is_disabled()) << "the only row is not ready";
    own->set_is_ready(true);
    lobby->enable_start_button_if_applicable();
    EXPECT_FALSE(start->is_disabled());

    lobby->enable_leave_button_if_applicable();
    EXPECT_TRUE(leave->is_disabled());
    // Adds a second row with id 5; the leave check that follows sees two players.
    LobbyPlayer *other = players->get_or_create_lobby_player(5);
    players->update_players_container_height();
    lobby->enable_leave_button_if_applicable();
    EXPECT_FALSE(leave->is_disabled());
    lobby->enable_start_button_if_applicable();
    EXPECT_TRUE(start->is_disabled()) << "the second row is not ready";
    other->set_is_ready(true);
    lobby->enable_start_button_if_applicable();
    EXPECT_FALSE(start->is_disabled());

    // Online the lobby owns nothing until a snapshot says so.
    lobby->set_online();
    // After set_online the lobby is no longer owner, so start disables again even though both rows
    // are ready.
    lobby->enable_start_button_if_applicable();
    EXPECT_TRUE(start->is_disabled());
}

} // namespace
