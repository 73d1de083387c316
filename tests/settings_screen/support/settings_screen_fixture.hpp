/*
 * Gives each test a freshly started engine on the game project, its global service nodes and a
 * private sound server with two null sinks, plus helpers to open scenes, find nodes by path and
 * read their text, and to read, write and count the settings file and log lines. SetUp registers
 * the classes, brings up the sound server and then starts the program; tests may call
 * start_program again to play a next start, which restarts the engine, rebuilds the global nodes
 * and looks up the voice chat anew. Node paths are built from the screen's own name constants, so
 * they follow any rename there. TearDown stops the engine before clearing loader and project state
 * and last drops the sound server.
 */
#pragma once

#include "class_registration.hpp"
#include "engine_waits.hpp"

#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "autoload/network_traversal_manager.h"
#include "autoload/settings.h"
#include "autoload/sync_manager.h"
#include "screens/home_screen.h"
#include "screens/loading_screen.h"
#include "screens/mic_tester.h"
#include "screens/screen_scenes.h"
#include "screens/settings_screen.h"
#include "util/gd_string_util.h"
#include "voice_chat/voice_chat.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/check_button.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/slider.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin/threaded_loading.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>
#include <monitor_recorder.hpp>
#include <pulse_audio_server.hpp>
#include <tone_analysis.hpp>
#include <tone_player.hpp>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace settings_screen_test {

using miniaudio_test::ci_sink;
using miniaudio_test::second_ci_sink;

// Sample rate of the recordings; tests wait for this many samples to get one second.
inline constexpr std::size_t SAMPLES_PER_SECOND = 48000;

// Paths from the screen to its nodes.
inline const std::string VOICE_CHAT = SettingsScreen::VOICE_CHAT_LABEL_NAME;
// Each path extends its parent's path, so a node moved in the scene needs only its parent's entry
// changed here.
inline const std::string CAPTURE = VOICE_CHAT + "/" + SettingsScreen::CAPTURE_DEVICES_LABEL_NAME;
inline const std::string PLAYBACK = VOICE_CHAT + "/" + SettingsScreen::PLAYBACK_DEVICES_LABEL_NAME;
inline const std::string ENABLED_BUTTON = VOICE_CHAT + "/" + SettingsScreen::ENABLED_BUTTON_NAME;
inline const std::string CAPTURE_DROPDOWN = CAPTURE + "/" + SettingsScreen::CAPTURE_DEVICES_DROPDOWN_NAME;
inline const std::string MIC_TESTER = CAPTURE + "/" + SettingsScreen::MIC_TESTER_NAME;
inline const std::string MIC_TEST_BUTTON = MIC_TESTER + "/" + MicTester::MIC_TEST_BUTTON_NAME;
inline const std::string MIC_TEST_HELP = MIC_TEST_BUTTON + "/" + MicTester::MIC_TEST_HELP_LABEL_NAME;
inline const std::string MIC_ACTIVITY_RECT = MIC_TESTER + "/" + MicTester::MIC_ACTIVITY_RECT_NAME;
inline const std::string MIC_RECORD_TIMER = MIC_TESTER + "/" + MicTester::MIC_RECORD_TIMER_NAME;
inline const std::string BOOST_SLIDER =
    CAPTURE + "/" + SettingsScreen::BOOST_LABEL_NAME + "/" + SettingsScreen::MIC_BOOST_SLIDER_NAME;
inline const std::string PLAYBACK_DROPDOWN = PLAYBACK + "/" + SettingsScreen::PLAYBACK_DEVICES_DROPDOWN_NAME;
inline const std::string VOLUME_SLIDER =
    PLAYBACK + "/" + SettingsScreen::VOLUME_LABEL_NAME + "/" + SettingsScreen::VOLUME_SLIDER_NAME;
inline const std::string PLAYBACK_TEST_BUTTON = PLAYBACK + "/" + SettingsScreen::PLAYBACK_TEST_BUTTON_NAME;
inline const std::string PLAYBACK_ACTIVITY_RECT =
    PLAYBACK_TEST_BUTTON + "/" + SettingsScreen::PLAYBACK_ACTIVITY_RECT_NAME;

// A clock the test sets, for the length of a recording.
struct ManualClock {
    // Starts at a fixed time; a test moves time on by writing this field.
    std::int64_t now_ms = 1'000'000;
    // The reader captures this clock, which must outlive whatever uses the reader.
    MicTester::Clock reader() {
        return [this] { return now_ms; };
    }
};

// The settings screen in a fresh engine on the game project, with its global service nodes, on
// a private sound server with two null sinks (the first one and its monitor are the system
// defaults). A user clicks, picks and drags; the settings file lies in the engine's user folder.
class SettingsScreenTest : public godot::standin::testing::EngineTest {
protected:
    void SetUp() override {
        // Registered before any scene or autoload is instanced, since those instance these
        // classes.
        test_support::register_runtime_classes<SyncManager, Settings, GameSessionData, GlobalSignalCarrier,
                                               NetworkTraversalManager, GameSyncCoordinator, VoiceChat>();
        test_support::register_classes<LoadingScreen, HomeScreen, MicTester, SettingsScreen>();
        try {
            // A server that fails to start turns its exception into a fatal failure, so SetUp
            // returns before starting the program and gtest skips the test body.
            server.emplace(std::vector{ci_sink, second_ci_sink});
        } catch (const std::exception &error) {
            FAIL() << error.what();
        }
        start_program();
    }

    void TearDown() override {
        // The engine is shut down first, then the threaded-loading state and project folder are
        // cleared, and the sound server goes last.
        engine.shutdown();
        godot::standin::ThreadedLoadControl::reset();
        godot::standin::ProjectFolder::clear();
        server.reset();
    }

    // As the engine's runner starts the project (its global nodes but `left_out_autoload`, the
    // settings file read), with a bare main scene.
    void start_program() {
        // The project folder is set before the restart so resource paths resolve in the game
        // project.
        godot::standin::ProjectFolder::set_current(QUILLMOOR_GAME_PROJECT_DIR);
        engine.restart();
        const std::optional<godot::standin::ProjectConfig> config =
            godot::standin::ProjectConfig::load(QUILLMOOR_GAME_PROJECT_DIR);
        ASSERT_TRUE(config.has_value());
        std::vector<godot::Node *> autoloads;
        // Autoloads are instanced in the project's listed order, skipping the one named in
        // left_out_autoload.
        for (const godot::standin::AutoloadEntry &entry : config->autoloads) {
            if (entry.name == left_out_autoload) {
                continue;
            }
            // A null instance ends the start here, so the remaining autoloads are not booted.
            godot::Node *node = instance(entry.path.c_str());
            ASSERT_NE(node, nullptr) << entry.path;
            // Named as the project lists it, so lookups by node path such as VoiceChat::NODE_PATH
            // find it.
            node->set_name(GDStringUtil::to_string(entry.name));
            autoloads.push_back(node);
        }
        engine.boot(autoloads, memnew(godot::Control));
        // One frame runs before the voice chat is looked up.
        engine.iterations(1);
        voice_chat = godot::Object::cast_to<VoiceChat>(engine.root()->get_node_or_null(VoiceChat::NODE_PATH));
        // The voice chat may be missing only when that autoload was left out on purpose.
        ASSERT_TRUE(voice_chat != nullptr || left_out_autoload == "GlobalVoiceChat");
    }

    // The screen from its scene as the current scene; one frame shown.
    SettingsScreen *open_screen() { return open<SettingsScreen>(screen_scenes::SETTINGS); }

    template <typename Screen> Screen *open(const char *scene_path) {
        // The cast also yields null for a failed load; the failure is non-fatal, so callers check
        // the pointer.
        auto *screen = godot::Object::cast_to<Screen>(instance(scene_path));
        if (screen == nullptr) {
            ADD_FAILURE() << "no " << Screen::get_class_static() << " in " << scene_path;
            return nullptr;
        }
        // Made the current scene so scene changes start from it; one frame lets it set itself up.
        engine.root()->add_child(screen);
        engine.tree()->set_current_scene(screen);
        engine.iterations(1);
        return screen;
    }

    static godot::Node *instance(const char *path) {
        const godot::Ref<godot::PackedScene> scene = godot::ResourceLoader::get_singleton()->load(path);
        // A scene that fails to load gives null.
        return scene.is_valid() ? scene->instantiate() : nullptr;
    }

    template <typename T> static T *node(const godot::Node *screen, const std::string &path) {
        T *found = screen->get_node<T>(godot::NodePath(path.c_str()));
        // A missing node is reported with its path, without stopping the test, and nullptr is
        // returned.
        EXPECT_NE(found, nullptr) << path;
        return found;
    }
    static std::string text_of(const godot::Node *screen, const std::string &path) {
        // Tries a Label first, then a Button, and gives "<no text>" when the node is neither.
        const auto *label = screen->get_node<godot::Label>(godot::NodePath(path.c_str()));
        if (label != nullptr) {
            return GDStringUtil::to_string(label->get_text());
        }
        const auto *button = screen->get_node<godot::Button>(godot::NodePath(path.c_str()));
        return button != nullptr ? GDStringUtil::to_string(button->get_text()) : "<no text>";
    }
    static std::vector<std::string> items_of(const godot::OptionButton *dropdown) {
        std::vector<std::string> items;
        for (int32_t index = 0; index < dropdown->get_item_count(); ++index) {
            items.push_back(GDStringUtil::to_string(dropdown->get_item_text(index)));
        }
        return items;
    }

    bool iterate_until(const std::function<bool()> &done) {
        // Runs frames until done holds, giving up after the audio timeout.
        return test_support::iterate_until(engine, done, miniaudio_test::audio_timeout);
    }
    bool iterate_until_current(const char *scene_path) {
        return test_support::iterate_until_current(engine, scene_path, miniaudio_test::audio_timeout);
    }

    static int index_of(const std::vector<std::string> &names, const std::string &name) {
        const auto found = std::find(names.begin(), names.end(), name);
        // Gives -1 for a name the list does not hold.
        return found == names.end() ? -1 : static_cast<int>(found - names.begin());
    }
    // Needs voice_chat to be set and uses its current device list.
    [[nodiscard]] int capture_index(const miniaudio_test::NullSink &sink) const {
        return index_of(voice_chat->get_capture_device_names(), sink.capture_device_name());
    }
    [[nodiscard]] int playback_index(const miniaudio_test::NullSink &sink) const {
        return index_of(voice_chat->get_playback_device_names(), sink.playback_device_name());
    }

    [[nodiscard]] std::filesystem::path settings_file() const { return engine.get_user_folder() / "settings.cfg"; }
    [[nodiscard]] std::string read_settings_file() const {
        // Read in binary so the text comes back exactly as written; a missing file reads as empty.
        std::ifstream stream(settings_file(), std::ios::binary);
        std::ostringstream content;
        content << stream.rdbuf();
        return content.str();
    }
    void write_settings_file(const std::string &content) const {
        // The user folder may not exist before the first write.
        std::filesystem::create_directories(settings_file().parent_path());
        std::ofstream(settings_file(), std::ios::binary) << content;
    }
    // The file's lines, for checks that do not depend on the order of the keys.
    [[nodiscard]] std::vector<std::string> settings_file_lines() const {
        std::vector<std::string> lines;
        std::istringstream stream(read_settings_file());
        // getline drops each newline; the blank line after the section header becomes an empty
        // entry.
        for (std::string line; std::getline(stream, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    [[nodiscard]] std::size_t logged(const std::string &text, const char *level) const {
        // Counts engine log messages that contain the text and have the given level.
        return engine.count_log_messages(text, level);
    }

    // The autoload the project's list names but the start leaves out, for a broken install.
    std::string left_out_autoload;
    // Held in an optional so SetUp can build it and TearDown can end it at a set point.
    std::optional<miniaudio_test::PulseAudioServer> server;
    // Null before the first start, and when the voice chat autoload was left out.
    VoiceChat *voice_chat = nullptr;
    godot::standin::testing::UserInput user;
};

} // namespace settings_screen_test
