// The game-over screen on the project's scene: the score and reason it shows, the score report
// the sync server receives, the peer-link callbacks, and its two buttons.
#include "screens/game_over_screen.h"
#include "screens/home_screen.h"
#include "screens/screen_scenes.h"

#include "screens_fixture.hpp"

#include "sync/events/chat_message_request.h"
#include "sync/events/game_over_request.h"

#include <gmock/gmock.h>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using godot::standin::testing::UserInput;
using screens_test::ScreensTest;
using test_support::LoopbackSyncServer;

// The shown score must read "1234", and each score report is compared with GameOverRequest built
// from this value.
constexpr std::int32_t SCORE = 1234;
// Sent by the test after the screen is up: whatever the screen sent arrives before it.
constexpr const char *MARKER = "marker";

// Uses a builder of the sync manager's initial size so that the strings compare byte for byte with
// what the loopback server records.
std::string serialised(const sync_events::SyncEvent &event) {
    flatbuffers::FlatBufferBuilder builder{SyncManager::BUILDER_INITIAL_SIZE};
    return std::string(event.serialise(builder));
}

// Registers the home and game-over screen classes on top of those the screens fixture registers.
class GameOverScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        test_support::register_classes<HomeScreen, GameOverScreen>();
    }

    // The global nodes under a bare game screen, whose session `fill` sets.
    void boot_game() {
        // A plain Control is the main scene, so no screen logic runs before the test fills the
        // session.
        boot_project(memnew(Control));
        LoadingScreen::preload({});
        engine.iterations(1);
        session = global<GameSessionData>(GameSessionData::NODE_PATH);
        sync_manager = global<SyncManager>(SyncManager::NODE_PATH);
        ASSERT_TRUE(session != nullptr && sync_manager != nullptr);
    }

    // The game's end: the switch to the game-over screen.
    GameOverScreen *switch_to_game_over() {
        // Requests the switch and then releases the leaving screen's requests, which are none for
        // the plain Control.
        LoadingScreen::switch_scene(screen_scenes::GAME_OVER, tree());
        LoadingScreen::unload({});
        // If the scene never becomes current, a failure is recorded and null is returned, so
        // callers check the result with ASSERT_NE.
        if (!iterate_until_current(screen_scenes::GAME_OVER)) {
            ADD_FAILURE() << "the game-over screen did not come";
            return nullptr;
        }
        return Object::cast_to<GameOverScreen>(current_scene());
    }

    // The signal listeners are attached before the connection opens; the assertion then runs
    // frames until the manager reports that it is connected.
    void connect_to(LoopbackSyncServer &server) {
        listen_to_sync_signals(sync_manager);
        server.connect(sync_manager);
        ASSERT_TRUE(iterate_until([&] { return sync_manager->is_connected(); }));
    }

    template <typename T> T *global(const char *path) const { return engine.root()->get_node<T>(path); }

    static Button *button(const Node *screen, const char *name) { return screen->get_node<Button>(name); }

    GameSessionData *session = nullptr;
    SyncManager *sync_manager = nullptr;
    UserInput user;
};

// --- What it shows ------------------------------------------------------------------------------

struct ReasonCase {
    // The reason is a raw integer, so a value outside the session's enumeration can be cast into
    // it; the name becomes the test's suffix.
    const char *name;
    std::int32_t reason;
    const char *text;
};

// Makes gtest print a row by its name rather than as raw bytes.
void PrintTo(const ReasonCase &row, std::ostream *out) {
    *out << row.name;
}

class GameOverReasonTest : public GameOverScreenTest, public testing::WithParamInterface<ReasonCase> {};

TEST_P(GameOverReasonTest, ShowsTheScoreAndWhyTheGameEnded) {
    const ReasonCase &row = GetParam();
    boot_game();
    // The setters return the session, which lets the calls be chained.
    session->set_game_score(SCORE)->set_reason_for_game_finishing(
        static_cast<GameSessionData::REASON_FINISHED>(row.reason));

    GameOverScreen *screen = switch_to_game_over();
    ASSERT_NE(screen, nullptr);

    EXPECT_EQ(text_of(screen, GameOverScreen::SCORE_LABEL_NAME), "1234");
    EXPECT_EQ(text_of(screen, GameOverScreen::GAME_OVER_REASON_LABEL_NAME), row.text);
    EXPECT_TRUE(screen->get_node<Label>(GameOverScreen::GAME_OVER_REASON_LABEL_NAME)->is_visible());
}

// The out-of-range reason 7 must show "Unknown" rather than an empty or wrong text.
INSTANTIATE_TEST_SUITE_P(Reasons, GameOverReasonTest,
                         testing::Values(ReasonCase{"connection_lost", 0, "Internet connection lost"},
                                         ReasonCase{"host_disconnected", 1, "The game host disconnected"},
                                         ReasonCase{"time_over", 2, "Time over"},
                                         ReasonCase{"out_of_range", 7, "Unknown"}),
                         [](const testing::TestParamInfo<ReasonCase> &param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(GameOverScreenTest, InsideTheEditorTheScoreReadsZeroAndTheReasonStaysHidden) {
    engine.set_editor_hint(true);
    auto *screen = Object::cast_to<GameOverScreen>(instance(screen_scenes::GAME_OVER));
    ASSERT_NE(screen, nullptr);
    engine.boot({}, screen);
    engine.iterations(1);

    EXPECT_EQ(text_of(screen, GameOverScreen::SCORE_LABEL_NAME), "0");
    EXPECT_FALSE(screen->get_node<Label>(GameOverScreen::GAME_OVER_REASON_LABEL_NAME)->is_visible());
    // An invalid-resource status means the screen requested no threaded load of the home scene
    // while in the editor.
    EXPECT_EQ(status_of(screen_scenes::HOME), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
}

// --- The score report ---------------------------------------------------------------------------

struct ScoreReportCase {
    const char *name;
    bool lobby_owner;
    bool online;
    // How many GameOverRequest copies the server must receive: 1 for an owner online, 0 otherwise.
    std::size_t reports;
};

void PrintTo(const ScoreReportCase &row, std::ostream *out) {
    *out << row.name;
}

class GameOverScoreReportTest : public GameOverScreenTest, public testing::WithParamInterface<ScoreReportCase> {};

TEST_P(GameOverScoreReportTest, OnlyTheLobbyOwnerWithAnOpenConnectionReportsTheScoreOnce) {
    const ScoreReportCase &row = GetParam();
    boot_game();
    LoopbackSyncServer server;
    if (row.online) {
        connect_to(server);
    }
    session->set_game_score(SCORE)->set_is_lobby_owner(row.lobby_owner);

    ASSERT_NE(switch_to_game_over(), nullptr);
    // Two more frames give the screen the chance to send any report before the marker goes out.
    engine.iterations(2);

    std::vector<std::string> received;
    if (row.online) {
        ASSERT_TRUE(sync_manager->send(sync_events::ChatMessageRequest(MARKER)));
        const std::string marker = serialised(sync_events::ChatMessageRequest(MARKER));
        // The wait ends when the marker is the last request received, so any report is already in
        // `received`; pop_back then drops the marker.
        ASSERT_TRUE(iterate_until([&] {
            received = server.received();
            return !received.empty() && received.back() == marker;
        }));
        received.pop_back();
    } else {
        EXPECT_FALSE(sync_manager->is_connected());
        // Nothing was connected, so the server's record must be empty to match zero expected
        // reports.
        received = server.received();
    }
    // For owner_online this is one serialised GameOverRequest(1234); for the other two rows it is
    // an empty vector.
    const std::vector<std::string> expected(row.reports, serialised(sync_events::GameOverRequest(SCORE)));
    EXPECT_EQ(received, expected);
}

INSTANTIATE_TEST_SUITE_P(Peers, GameOverScoreReportTest,
                         testing::Values(ScoreReportCase{"owner_online", true, true, 1},
                                         ScoreReportCase{"member_online", false, true, 0},
                                         ScoreReportCase{"owner_offline", true, false, 0}),
                         [](const testing::TestParamInfo<ScoreReportCase> &param_info) {
                             return std::string(param_info.param.name);
                         });

// --- The peer links -----------------------------------------------------------------------------

TEST_F(GameOverScreenTest, TheCoordinatorTakesTheIceCallbacksBack) {
    boot_game();
    auto *traversal = global<NetworkTraversalManager>(NetworkTraversalManager::NODE_PATH);
    ASSERT_NE(traversal, nullptr);
    // The game screen's callbacks, as a screen left them, with state that only they keep.
    std::weak_ptr<int> game_callbacks;
    {
        const auto game_state = std::make_shared<int>(0);
        // Each callback holds a copy of the shared pointer, so the weak pointer expires only once
        // all three callbacks are destroyed.
        traversal->set_on_message([game_state](std::int64_t, std::int64_t, const std::string_view &) {});
        traversal->set_on_candidate_state_changed([game_state](std::int64_t, std::int64_t, ICEConnectionState) {});
        traversal->set_on_candidate_gathering_complete([game_state](std::int64_t, std::int64_t, bool) {});
        game_callbacks = game_state;
    }

    ASSERT_NE(switch_to_game_over(), nullptr);
    // Expired after the switch means the traversal manager released every callback that held the
    // state.
    EXPECT_TRUE(game_callbacks.expired());
}

// --- The buttons --------------------------------------------------------------------------------

TEST_F(GameOverScreenTest, PlayAgainSetsTheFlagAndRequestsTheLobby) {
    boot_game();
    GameOverScreen *screen = switch_to_game_over();
    ASSERT_NE(screen, nullptr);
    // The lobby starts a connection: to a server that is gone, never the game's own.
    LoopbackSyncServer gone;
    // The manager is aimed at the server and the server is then stopped, so the lobby's connection
    // attempt fails.
    gone.point(sync_manager);
    gone.stop();

    user.click_on(button(screen, GameOverScreen::PLAY_AGAIN_BUTTON_NAME));
    engine.iterations(1);

    // The game-over screen requested the lobby when it was shown.
    EXPECT_TRUE(iterate_until_current(screen_scenes::LOBBY));
    // Only the server's answer to the lobby's authentication reads the flag.
    EXPECT_TRUE(session->reset_play_again());
}

TEST_F(GameOverScreenTest, QuitClearsTheFlagAndTheHomeScreenComes) {
    boot_game();
    // The flag is set first, so the later check shows that Quit cleared it.
    session->set_play_again(true);
    GameOverScreen *screen = switch_to_game_over();
    ASSERT_NE(screen, nullptr);

    user.click_on(button(screen, GameOverScreen::QUIT_BUTTON_NAME));
    ASSERT_TRUE(iterate_until_current(screen_scenes::HOME));

    EXPECT_NE(Object::cast_to<HomeScreen>(current_scene()), nullptr);
    // reset_play_again returns the flag's value, which here must be false.
    EXPECT_FALSE(session->reset_play_again());
    // The game-over screen released what it requested; the home screen requested the lobby.
    EXPECT_EQ(status_of(screen_scenes::HOME), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_NE(status_of(screen_scenes::LOBBY), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
}

} // namespace
