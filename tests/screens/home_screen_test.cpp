// The home screen on the project's scene, driven by clicks: what entering it stops, the version,
// the switches its buttons request, and quitting.
#include "screens/home_screen.h"
#include "screens/screen_scenes.h"

#include "screens_fixture.hpp"

#include "multiplayer/juice/ice_options.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_standin/engine_host.hpp>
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
using godot::standin::EngineHost;
using godot::standin::testing::UserInput;
using screens_test::ScreensTest;
using test_support::LoopbackSyncServer;

constexpr std::int64_t REMOTE_PLAYER = 42;

class HomeScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        test_support::register_classes<HomeScreen>();
    }

    // The global nodes with a bare start screen, as before a switch home.
    void boot_before_home() {
        boot_project(memnew(Control));
        LoadingScreen::preload({});
        engine.iterations(1);
    }

    // A switch home from the current screen.
    HomeScreen *switch_home() {
        LoadingScreen::switch_scene(screen_scenes::HOME, tree());
        // The left screen releases its requests on leaving: it requested nothing else.
        LoadingScreen::unload({});
        if (!iterate_until_current(screen_scenes::HOME)) {
            ADD_FAILURE() << "the home screen did not come";
            return nullptr;
        }
        return Object::cast_to<HomeScreen>(current_scene());
    }

    // The home screen as the main scene, as the program starts.
    HomeScreen *boot_on_home() {
        auto *home = Object::cast_to<HomeScreen>(instance(screen_scenes::HOME));
        if (home == nullptr) {
            ADD_FAILURE() << "no home screen in " << screen_scenes::HOME;
            return nullptr;
        }
        boot_project(home);
        engine.iterations(1);
        return home;
    }

    static Button *button(const Node *screen, const char *name) { return screen->get_node<Button>(name); }

    template <typename T> T *global(const char *path) const { return engine.root()->get_node<T>(path); }

    UserInput user;
};

TEST_F(HomeScreenTest, ShowsTheBuildsVersionAndRequestsTheLobbyWhileShown) {
    HomeScreen *home = boot_on_home();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(text_of(home, HomeScreen::VERSION_LABEL_NAME), "0.0.0_586");
    EXPECT_NE(status_of(screen_scenes::LOBBY), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_NE(status_of(LoadingScreen::SCENE_PATH), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
}

TEST_F(HomeScreenTest, InsideTheEditorItTouchesNothingAndKeepsTheScenesVersionText) {
    engine.set_editor_hint(true);
    auto *home = Object::cast_to<HomeScreen>(instance(screen_scenes::HOME));
    ASSERT_NE(home, nullptr);
    engine.boot({}, home);
    engine.iterations(1);

    EXPECT_EQ(text_of(home, HomeScreen::VERSION_LABEL_NAME), "0.0.0");
    EXPECT_EQ(status_of(screen_scenes::LOBBY), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_EQ(status_of(LoadingScreen::SCENE_PATH), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
    EXPECT_EQ(engine.count_engine_errors(""), 0u);
}

// Coming home from a screen that left the connection, a peer link, its callbacks and the
// microphone's level behind.
TEST_F(HomeScreenTest, EnteringItClosesTheConnectionForgetsThePeerLinksAndStopsTheAudio) {
    boot_before_home();
    auto *sync_manager = global<SyncManager>(SyncManager::NODE_PATH);
    auto *traversal = global<NetworkTraversalManager>(NetworkTraversalManager::NODE_PATH);
    auto *voice_chat = global<VoiceChat>(VoiceChat::NODE_PATH);
    ASSERT_TRUE(sync_manager != nullptr && traversal != nullptr && voice_chat != nullptr);

    LoopbackSyncServer server;
    listen_to_sync_signals(sync_manager);
    server.connect(sync_manager);
    ASSERT_TRUE(iterate_until([&] { return sync_manager->is_connected(); }));

    // State that only the callbacks keep.
    std::weak_ptr<int> callbacks_alive;
    {
        const auto callback_state = std::make_shared<int>(0);
        traversal->set_on_message([callback_state](std::int64_t, std::int64_t, const std::string_view &) {});
        traversal->set_on_candidate_state_changed([callback_state](std::int64_t, std::int64_t, ICEConnectionState) {});
        callbacks_alive = callback_state;
    }
    ICEOptions link;
    link.request_id = 7;
    link.player_id = REMOTE_PLAYER;
    traversal->create_stream(link);
    ASSERT_EQ(traversal->get_ice_request_id(REMOTE_PLAYER), 7);

    // A loud block from the microphone.
    const std::vector<std::int16_t> loud(AudioProcessManager::FRAME_SAMPLES, 20000);
    voice_chat->process_capture_data(loud.data(), static_cast<std::uint32_t>(loud.size()));
    ASSERT_GT(voice_chat->get_capture_activity_level(), 0.0F);
    engine.clear_captures();

    ASSERT_NE(switch_home(), nullptr);

    EXPECT_FALSE(sync_manager->is_connected());
    EXPECT_EQ(engine.count_log_messages("Successfully stopped the Sync client", "WARNING"), 1u);
    EXPECT_TRUE(callbacks_alive.expired());
    EXPECT_EQ(traversal->get_ice_request_id(REMOTE_PLAYER), NetworkTraversalManager::NO_ICE_REQUEST_ID);
    EXPECT_FALSE(traversal->get_stream_id(REMOTE_PLAYER).has_value());
    EXPECT_EQ(voice_chat->get_capture_activity_level(), 0.0F);
    for (const auto &record : engine.log_records()) {
        // The stop hands the close to the network thread and stops its loop at once: a read
        // still pending may be cancelled first, which the client reports like any failed read.
        const bool cancelled_read =
            (record.message.starts_with("Failed to read websocket message") || record.message.starts_with("read: ")) &&
            record.message.find("Operation canceled") != std::string::npos;
        if (!cancelled_read) {
            EXPECT_NE(record.level, "ERROR") << record.message;
        }
    }
}

TEST_F(HomeScreenTest, EnteringItWithNothingRunningChangesNothingAndLogsNoError) {
    boot_before_home();
    engine.clear_captures();

    ASSERT_NE(switch_home(), nullptr);

    EXPECT_EQ(count_all_errors(), 0u);
    EXPECT_EQ(engine.count_log_messages("Stopping Sync client"), 0u);
}

struct SwitchButtonCase {
    const char *name;
    const char *button;
    const char *target;
};

void PrintTo(const SwitchButtonCase &row, std::ostream *out) {
    *out << row.name;
}

class HomeScreenSwitchTest : public HomeScreenTest, public testing::WithParamInterface<SwitchButtonCase> {};

// The home screen goes and its button's target comes.
TEST_P(HomeScreenSwitchTest, AClickRequestsTheSwitchToItsScreen) {
    const SwitchButtonCase &row = GetParam();
    HomeScreen *home = boot_on_home();
    ASSERT_NE(home, nullptr);
    const ObjectID home_id(home->get_instance_id());
    // The lobby starts a connection: to a server that is gone, never the game's own.
    LoopbackSyncServer gone;
    gone.point(global<SyncManager>(SyncManager::NODE_PATH));
    gone.stop();

    user.click_on(button(home, row.button));
    engine.iterations(1);

    EXPECT_FALSE(is_alive(home_id));
    // Requested while the home screen was shown, it may come without a loading screen's frame.
    EXPECT_TRUE(iterate_until_current(row.target)) << row.target;
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, HomeScreenSwitchTest,
    testing::Values(SwitchButtonCase{"play", HomeScreen::PLAY_BUTTON_NAME, screen_scenes::LOBBY},
                    SwitchButtonCase{"settings", HomeScreen::SETTINGS_BUTTON_NAME, screen_scenes::SETTINGS}),
    [](const testing::TestParamInfo<SwitchButtonCase> &param_info) { return std::string(param_info.param.name); });

TEST_F(HomeScreenTest, QuitDisablesTheButtonsAndEndsTheProgramWithExitCodeZero) {
    HomeScreen *home = boot_on_home();
    ASSERT_NE(home, nullptr);
    ASSERT_FALSE(EngineHost::get().is_quit_requested());

    user.click_on(button(home, HomeScreen::QUIT_BUTTON_NAME));
    engine.iterations(1);

    EXPECT_TRUE(EngineHost::get().is_quit_requested());
    EXPECT_EQ(EngineHost::get().get_exit_code(), 0);
    for (const char *name :
         {HomeScreen::PLAY_BUTTON_NAME, HomeScreen::SETTINGS_BUTTON_NAME, HomeScreen::QUIT_BUTTON_NAME}) {
        EXPECT_TRUE(button(home, name)->is_disabled()) << name;
    }
    EXPECT_EQ(GDStringUtil::to_string(button(home, HomeScreen::QUIT_BUTTON_NAME)->get_text()), "Quitting...");

    // While the engine shuts down, a click on Play does nothing.
    user.click_on(button(home, HomeScreen::PLAY_BUTTON_NAME));
    engine.iterations(2);
    EXPECT_EQ(current_scene(), home);
}

// As the engine's runner starts the project: its global nodes, then its main scene. The runner
// exits with the code of the game's quit.
TEST_F(HomeScreenTest, TheProjectStartsOnTheHomeScreenWhoseQuitEndsTheRunWithCodeZero) {
    const std::optional<standin::ProjectConfig> config = standin::ProjectConfig::load(QUILLMOOR_GAME_PROJECT_DIR);
    ASSERT_TRUE(config.has_value());
    boot_project(instance(config->main_scene.c_str()));
    auto *home = Object::cast_to<HomeScreen>(current_scene());
    ASSERT_NE(home, nullptr);
    EXPECT_TRUE(engine.iterations(1));

    user.click_on(button(home, HomeScreen::QUIT_BUTTON_NAME));
    EXPECT_FALSE(engine.iterations(1));
    EXPECT_EQ(EngineHost::get().get_exit_code(), 0);
}

} // namespace
