/*
 * Tests the Settings node against a real settings.cfg in a temporary user folder of its own for
 * each test. The tests write or read the file's exact bytes and compare them and the getters with
 * what the node loads at construction, reloads on load_settings(), and writes on save_settings().
 * Expected log lines are counted by text and level through the engine fixture. The setters return
 * the node so that calls chain, and only a save touches the disk.
 */
#include "autoload/settings.h"

#include "class_registration.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_standin/user_folder.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using godot::standin::UserFolder;

constexpr const char *SETTINGS_FILE = "settings.cfg";
// The load message for a file of one section holding one key.
constexpr const char *LOADED_ONE_SETTING =
    "Successfully loaded settings from user://settings.cfg. Sections count: 1, Settings count: 1";

// Settings is made with memnew, so it must be freed with memdelete; the unique_ptr does this when
// each test ends.
struct NodeDeleter {
    void operator()(Settings *settings) const { godot::memdelete(settings); }
};
using SettingsNode = std::unique_ptr<Settings, NodeDeleter>;

// Each test gets a user folder of its own, removed afterwards.
class SettingsTest : public godot::standin::testing::EngineTest {
protected:
    void SetUp() override {
        test_support::register_runtime_classes<Settings>();
        // The process id and this counter give every test a folder name of its own, even when
        // several test processes run at once.
        static std::atomic<int> serial{0};
        user_dir = fs::temp_directory_path() /
                   ("quillmoor-settings-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // Clears whatever a crashed earlier run with the same name left behind, so each test
        // starts from an empty folder.
        fs::remove_all(user_dir);
        fs::create_directories(user_dir);
        UserFolder::set(user_dir);
    }

    void TearDown() override {
        UserFolder::reset();
        // The non-throwing overload: a cleanup that fails must not throw out of TearDown.
        std::error_code ignored;
        fs::remove_all(user_dir, ignored);
    }

    // Binary mode, so that the bytes land as given, with no newline translation on any platform.
    void write_settings_file(const std::string &content) const {
        std::ofstream(user_dir / SETTINGS_FILE, std::ios::binary) << content;
    }

    // Binary mode again, so that the comparison sees the saved bytes exactly.
    std::string read_settings_file() const {
        std::ifstream stream(user_dir / SETTINGS_FILE, std::ios::binary);
        std::ostringstream content;
        content << stream.rdbuf();
        return content.str();
    }

    static SettingsNode make_settings() { return SettingsNode(memnew(Settings)); }

    static void expect_defaults(const Settings &settings) {
        EXPECT_FALSE(settings.is_voice_chat_enabled());
        // An index of 0 with an empty name is the default for both devices.
        EXPECT_EQ(settings.get_preferred_capture_device(), Settings::Device(0, ""));
        EXPECT_EQ(settings.get_preferred_playback_device(), Settings::Device(0, ""));
        EXPECT_DOUBLE_EQ(settings.get_microphone_boost(), 1.0);
        EXPECT_DOUBLE_EQ(settings.get_playback_amplification(), 1.0);
    }

    fs::path user_dir;
};

TEST_F(SettingsTest, FirstStartWithoutAFileUsesTheDefaultsAndWritesNothing) {
    const SettingsNode settings = make_settings();

    EXPECT_EQ(
        engine.count_log_messages("No settings file found at user://settings.cfg. Creating a new one.", "WARNING"), 1U);
    // A missing file still counts as a successful load, leaving the defaults.
    EXPECT_TRUE(settings->load_settings());
    expect_defaults(*settings);
    EXPECT_FALSE(fs::exists(user_dir / SETTINGS_FILE));

    // The first save creates the file that the construction did not.
    EXPECT_TRUE(settings->save_settings());
    EXPECT_TRUE(fs::exists(user_dir / SETTINGS_FILE));
    EXPECT_EQ(engine.count_log_messages("Successfully saved settings to: user://settings.cfg", "INFO"), 1U);
}

TEST_F(SettingsTest, FileWithOnlyVoiceChatEnabledLeavesTheRestAtTheirDefaults) {
    write_settings_file("[voice_chat]\n\nenabled=true\n");
    const SettingsNode settings = make_settings();

    EXPECT_EQ(engine.count_log_messages(LOADED_ONE_SETTING, "INFO"), 1U);
    EXPECT_TRUE(settings->is_voice_chat_enabled());
    EXPECT_EQ(settings->get_preferred_capture_device(), Settings::Device(0, ""));
    EXPECT_EQ(settings->get_preferred_playback_device(), Settings::Device(0, ""));
    EXPECT_DOUBLE_EQ(settings->get_microphone_boost(), 1.0);
    EXPECT_DOUBLE_EQ(settings->get_playback_amplification(), 1.0);
}

TEST_F(SettingsTest, SettersChangeMemoryOnlyUntilSaved) {
    write_settings_file("[voice_chat]\n\nenabled=true\n");
    const SettingsNode settings = make_settings();

    EXPECT_EQ(settings->set_microphone_boost(2.5), settings.get());
    EXPECT_DOUBLE_EQ(settings->get_microphone_boost(), 2.5);
    // clear_settings resets only memory to the defaults; the check below shows the file is
    // unchanged.
    EXPECT_EQ(settings->clear_settings(), settings.get());
    expect_defaults(*settings);
    EXPECT_EQ(read_settings_file(), "[voice_chat]\n\nenabled=true\n");

    // The settings screen loads again when it opens: unsaved changes give way to the file.
    settings->set_playback_amplification(3.0);
    // The file has no playback_amplification key, so the unsaved 3.0 falls back to the default 1.0
    // instead of surviving the reload.
    EXPECT_TRUE(settings->load_settings());
    EXPECT_TRUE(settings->is_voice_chat_enabled());
    EXPECT_DOUBLE_EQ(settings->get_playback_amplification(), 1.0);
}

TEST_F(SettingsTest, SavedFileIsTheEngineFormatAndReadsBackWithUtf8Names) {
    const std::string microphone = "Mikrofon \"Pro\" — Größe 🎙";
    const std::string speakers = "Haut-parleurs (Realtek® Audio)";
    const SettingsNode writer = make_settings();
    // Each setter returns the same node, so the whole chain ends on the writer.
    Settings *chained = writer->set_voice_chat_enabled(true)
                            ->set_preferred_capture_device(2, microphone)
                            ->set_preferred_playback_device(1, speakers)
                            ->set_microphone_boost(2.5)
                            ->set_playback_amplification(1.0);
    EXPECT_EQ(chained, writer.get());
    ASSERT_TRUE(writer->save_settings());

    // Keys follow the setter order. Inner quotes are escaped as \" and UTF-8 is written byte for
    // byte. A whole float keeps its ".0".
    EXPECT_EQ(read_settings_file(), "[voice_chat]\n\n"
                                    "enabled=true\n"
                                    "preferred_capture_device_index=2\n"
                                    "preferred_capture_device=\"Mikrofon \\\"Pro\\\" — Größe 🎙\"\n"
                                    "preferred_playback_device_index=1\n"
                                    "preferred_playback_device=\"Haut-parleurs (Realtek® Audio)\"\n"
                                    "microphone_boost=2.5\n"
                                    "playback_amplification=1.0\n");

    // The new node reads the file at construction: one section with 7 keys.
    const SettingsNode reader = make_settings();
    EXPECT_EQ(
        engine.count_log_messages(
            "Successfully loaded settings from user://settings.cfg. Sections count: 1, Settings count: 7", "INFO"),
        1U);
    EXPECT_TRUE(reader->is_voice_chat_enabled());
    EXPECT_EQ(reader->get_preferred_capture_device(), Settings::Device(2, microphone));
    EXPECT_EQ(reader->get_preferred_playback_device(), Settings::Device(1, speakers));
    EXPECT_DOUBLE_EQ(reader->get_microphone_boost(), 2.5);
    EXPECT_DOUBLE_EQ(reader->get_playback_amplification(), 1.0);
}

// A hand-edited file may hold other types; the getters convert as the engine converts variants.
TEST_F(SettingsTest, ValuesOfOtherTypesConvertLikeEngineVariants) {
    // For example, enabled=1 reads as true, index 1.9 as 1, the bare 5 as the name "5", and the
    // integer 2 as 2.0.
    write_settings_file("[voice_chat]\n\nenabled=1\npreferred_capture_device_index=1.9\npreferred_capture_device=5\n"
                        "microphone_boost=2\n");
    const SettingsNode settings = make_settings();

    EXPECT_TRUE(settings->is_voice_chat_enabled());
    EXPECT_EQ(settings->get_preferred_capture_device(), Settings::Device(1, "5"));
    EXPECT_DOUBLE_EQ(settings->get_microphone_boost(), 2.0);
}

TEST_F(SettingsTest, UnreadableFileFailsTheLoadAndKeepsTheDefaults) {
    // The unterminated quote makes the whole parse fail with ERR_PARSE_ERROR.
    write_settings_file("[voice_chat]\n\nenabled=true\npreferred_capture_device=\"unterminated\n");
    const SettingsNode settings = make_settings();

    EXPECT_FALSE(settings->load_settings());
    EXPECT_EQ(
        engine.count_log_messages("Failed to load settings from user://settings.cfg. Reason: ERR_PARSE_ERROR", "ERROR"),
        2U); // at construction and just now
    // Even the valid enabled=true that comes before the bad line is not applied.
    expect_defaults(*settings);
}

TEST_F(SettingsTest, SaveIntoAFolderThatCannotBeWrittenFails) {
    // Under a plain file, so that no folder can be made there, whoever runs the test.
    std::ofstream(user_dir / "plain_file") << "not a folder";
    // No folder can ever be created beneath a regular file, so the save fails whatever the
    // permissions of the user running it.
    UserFolder::set(user_dir / "plain_file" / "user");
    const SettingsNode settings = make_settings();
    settings->set_voice_chat_enabled(true);

    EXPECT_FALSE(settings->save_settings());
    // Matched only up to "ERR_", so any error code the platform reports counts.
    const std::string failure = "Failed to save settings to user://settings.cfg. Reason: ERR_";
    EXPECT_EQ(engine.count_log_messages(failure, "ERROR"), 1U);
    EXPECT_EQ(engine.count_log_messages("Successfully saved settings", "INFO"), 0U);
    // A failed save leaves the in-memory value untouched.
    EXPECT_TRUE(settings->is_voice_chat_enabled());
}

} // namespace
