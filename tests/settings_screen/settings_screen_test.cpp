// The settings screen from the project's scene, driven by clicks, picks, slider clicks and the
// cancel key, on the private sound server's devices: the device lists and their fallback, voice
// chat on and off, the gains saved and read back on the next start, the playback test's tone,
// leaving with and without saving, and the reset.
#include "settings_screen_fixture.hpp"

#include <godot_cpp/classes/os.hpp>
#include <godot_standin/class_access.hpp>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using miniaudio_test::MonitorRecorder;
using settings_screen_test::ci_sink;
using settings_screen_test::SAMPLES_PER_SECOND;
using settings_screen_test::second_ci_sink;
using settings_screen_test::SettingsScreenTest;
namespace paths = settings_screen_test;

// Info message counted to tell whether switching voice chat on re-initialised the audio context:
// once after a granted request, never when the permission was already recorded.
constexpr const char *REINITIALISED = "Successfully re-initialised miniaudio context.";
// Info message counted to tell whether a save to the settings file took place.
constexpr const char *SAVED = "Successfully saved settings to: user://settings.cfg";
// The slider's bar maps 0 to 2.5 in steps of 0.5.
constexpr double RATIO_OF_HALF = 0.2;
// On that bar 0.8 of 2.5 gives 2.0 and 0.2 of it gives 0.5, which are the values the tests read
// back from the sliders and the file.
constexpr double RATIO_OF_TWO = 0.8;

// Builds one direction's two lines in the file's key=value form, index first and the name quoted;
// ("capture", 1, "Mic") gives preferred_capture_device_index=1 and preferred_capture_device="Mic".
// Tests compare whole file texts, so this order must match what the screen writes.
std::string device_lines(const char *direction, int index, const std::string &name) {
    return fmt::format("preferred_{0}_device_index={1}\npreferred_{0}_device=\"{2}\"\n", direction, index, name);
}

class SettingsScreenUseTest : public SettingsScreenTest {
protected:
    // Matches whole lines only, wherever they fall in the file, so the check does not depend on
    // the order the keys are written in.
    [[nodiscard]] bool has_line(const std::string &line) const {
        const std::vector<std::string> lines = settings_file_lines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    // One frame after the click lets the screen's handlers act before the test checks anything.
    void click(const Node *screen, const std::string &path) {
        user.click_on(node<Control>(screen, path));
        engine.iterations(1);
    }
    // The ratio is a position along the slider's bar, not a value; see the constants above.
    void click_slider(const SettingsScreen *screen, const std::string &path, double ratio) {
        user.click_slider(node<Slider>(screen, path), ratio);
        engine.iterations(1);
    }
    static double value_of(const SettingsScreen *screen, const std::string &path) {
        return node<Slider>(screen, path)->get_value();
    }
    static bool is_on(const SettingsScreen *screen) {
        return node<CheckButton>(screen, paths::ENABLED_BUTTON)->is_pressed();
    }
    // Leaves through a button and waits for the home screen.
    void leave_by(const SettingsScreen *screen, const char *button) {
        // The ASSERT only returns from this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE
        // to stop the test too.
        click(screen, button);
        ASSERT_TRUE(iterate_until_current(screen_scenes::HOME));
    }
    // The settings file's text for the devices the screen stores when none is saved: the
    // defaults, the first sink and its monitor.
    [[nodiscard]] std::string default_devices_text() const {
        // The indexes come from the voice chat's current device lists, so this is only right once
        // those lists are filled; the header is followed by one blank line.
        return "[voice_chat]\n\n" + device_lines("capture", capture_index(ci_sink), ci_sink.capture_device_name()) +
               device_lines("playback", playback_index(ci_sink), ci_sink.playback_device_name());
    }
};

TEST_F(SettingsScreenUseTest, TheHomeScreensSettingsButtonLeadsHereAndExitLeadsBack) {
    auto *home = open<HomeScreen>(screen_scenes::HOME);
    ASSERT_NE(home, nullptr);

    click(home, HomeScreen::SETTINGS_BUTTON_NAME);
    ASSERT_TRUE(iterate_until_current(screen_scenes::SETTINGS));
    auto *screen = Object::cast_to<SettingsScreen>(engine.tree()->get_current_scene());
    ASSERT_NE(screen, nullptr);
    // Opening the settings screen switches capture-data processing on in the voice chat.
    EXPECT_TRUE(voice_chat->is_process_capture_data());
    EXPECT_EQ(items_of(node<OptionButton>(screen, paths::CAPTURE_DROPDOWN)), voice_chat->get_capture_device_names());

    ASSERT_NO_FATAL_FAILURE(leave_by(screen, SettingsScreen::EXIT_BUTTON_NAME));
    EXPECT_NE(Object::cast_to<HomeScreen>(engine.tree()->get_current_scene()), nullptr);
}

TEST_F(SettingsScreenUseTest, AFirstStartListsTheDevicesAndSavesTheDefaultOnes) {
    // Each test starts from a fresh user folder, so no settings file exists yet.
    ASSERT_FALSE(std::filesystem::exists(settings_file()));
    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);

    auto *capture = node<OptionButton>(screen, paths::CAPTURE_DROPDOWN);
    auto *playback = node<OptionButton>(screen, paths::PLAYBACK_DROPDOWN);
    EXPECT_EQ(items_of(capture), voice_chat->get_capture_device_names());
    EXPECT_EQ(items_of(playback), voice_chat->get_playback_device_names());
    EXPECT_EQ(capture->get_selected(), capture_index(ci_sink));
    EXPECT_EQ(playback->get_selected(), playback_index(ci_sink));
    // The fallback is reported exactly once as a warning naming the default index and the first
    // sink's microphone.
    EXPECT_EQ(logged(fmt::format("Preferred capture device of index 0 and name  not found. Using default device "
                                 "index {} and name {}",
                                 capture_index(ci_sink), ci_sink.capture_device_name()),
                     "WARNING"),
              1U);
    // The fallback devices are written to the file at once, before any Save.
    EXPECT_EQ(read_settings_file(), default_devices_text());
    EXPECT_FALSE(is_on(screen));
    EXPECT_EQ(value_of(screen, paths::BOOST_SLIDER), 1.0);
    EXPECT_EQ(value_of(screen, paths::VOLUME_SLIDER), 1.0);
    EXPECT_FALSE(node<Label>(screen, SettingsScreen::ERROR_LABEL_NAME)->is_visible());
    EXPECT_EQ(text_of(screen, paths::PLAYBACK_TEST_BUTTON), SettingsScreen::PLAYBACK_TEST_TEXT);
}

TEST_F(SettingsScreenUseTest, AnUnreadableSettingsFileIsReportedAndTheScreenStaysUsable) {
    // The quote is never closed, so the file cannot be parsed.
    write_settings_file("[voice_chat]\n\nenabled=true\npreferred_capture_device=\"unterminated\n");

    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);

    EXPECT_TRUE(node<Label>(screen, SettingsScreen::ERROR_LABEL_NAME)->is_visible());
    EXPECT_EQ(text_of(screen, SettingsScreen::ERROR_LABEL_NAME), SettingsScreen::LOAD_FAILED_TEXT);
    EXPECT_EQ(items_of(node<OptionButton>(screen, paths::PLAYBACK_DROPDOWN)), voice_chat->get_playback_device_names());
    // The playback test still starts despite the load error.
    click(screen, paths::PLAYBACK_TEST_BUTTON);
    EXPECT_EQ(text_of(screen, paths::PLAYBACK_TEST_BUTTON), SettingsScreen::PLAYBACK_STOP_TEXT);
}

// The four ways the file's device can relate to the current device list.
enum class Stored { SECOND_SINK, GONE, NAME_AT_ANOTHER_INDEX, INDEX_PAST_THE_LIST };

struct StoredDeviceCase {
    const char *name;
    Stored stored;
    // Whether the screen must keep the stored device rather than fall back.
    bool kept;
};

// Lets gtest print a row by its name in failure messages.
void PrintTo(const StoredDeviceCase &row, std::ostream *out) {
    *out << row.name;
}

class StoredDeviceTest : public SettingsScreenUseTest, public testing::WithParamInterface<StoredDeviceCase> {
protected:
    // The device the file names, for one direction's names.
    static std::pair<int, std::string> stored(Stored kind, const std::vector<std::string> &names,
                                              const std::string &first, const std::string &second) {
        // The second sink's place in this direction's list, or -1 when it is absent.
        const int second_index = index_of(names, second);
        switch (kind) {
            case Stored::SECOND_SINK:
                return {second_index, second};
            case Stored::GONE:
                // A valid index with a name the list does not hold.
                return {second_index, "Unplugged_Headset"};
            case Stored::NAME_AT_ANOTHER_INDEX:
                // A listed name, but stored at the second sink's index.
                return {second_index, first};
            case Stored::INDEX_PAST_THE_LIST:
                // The list's size is one past its last valid index.
                return {static_cast<int>(names.size()), second};
        }
        // Reached only for a value outside the enum; it keeps every path returning.
        return {};
    }
};

// Index and name must both still match; otherwise the system default is shown and saved at once.
TEST_P(StoredDeviceTest, APreferredDeviceIsKeptOnlyWhereTheListStillHoldsIt) {
    const StoredDeviceCase &row = GetParam();
    // Fills the device lists so the indexes can be computed before the screen opens.
    ASSERT_TRUE(voice_chat->update_device_info());
    const auto [capture_stored, capture_name] =
        stored(row.stored, voice_chat->get_capture_device_names(), ci_sink.capture_device_name(),
               second_ci_sink.capture_device_name());
    const auto [playback_stored, playback_name] =
        stored(row.stored, voice_chat->get_playback_device_names(), ci_sink.playback_device_name(),
               second_ci_sink.playback_device_name());
    const std::string file = "[voice_chat]\n\n" + device_lines("capture", capture_stored, capture_name) +
                             device_lines("playback", playback_stored, playback_name);
    write_settings_file(file);
    // Drops earlier log lines so the counts below cover only the screen's opening.
    engine.clear_captures();

    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);

    // When the stored device is refused, the dropdown shows the first sink, the system default.
    const int capture_shown = row.kept ? capture_stored : capture_index(ci_sink);
    const int playback_shown = row.kept ? playback_stored : playback_index(ci_sink);
    EXPECT_EQ(node<OptionButton>(screen, paths::CAPTURE_DROPDOWN)->get_selected(), capture_shown);
    EXPECT_EQ(node<OptionButton>(screen, paths::PLAYBACK_DROPDOWN)->get_selected(), playback_shown);
    if (row.kept) {
        // A kept device leaves the file byte for byte as written, with no save and no warning
        // logged.
        EXPECT_EQ(read_settings_file(), file);
        EXPECT_EQ(logged(SAVED, "INFO"), 0U);
        EXPECT_EQ(logged("not found", "WARNING"), 0U);
    } else {
        EXPECT_EQ(read_settings_file(), default_devices_text());
        EXPECT_EQ(
            logged(fmt::format("Preferred playback device of index {} and name {} not found. Using default "
                               "device index {} and name {}",
                               playback_stored, playback_name, playback_index(ci_sink), ci_sink.playback_device_name()),
                   "WARNING"),
            1U);
        // The capture warning is matched by its start only, since its index and name differ per
        // case.
        EXPECT_EQ(logged("Preferred capture device of index", "WARNING"), 1U);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, StoredDeviceTest,
    testing::Values(StoredDeviceCase{"still_listed", Stored::SECOND_SINK, true},
                    StoredDeviceCase{"gone", Stored::GONE, false},
                    StoredDeviceCase{"name_listed_at_another_index", Stored::NAME_AT_ANOTHER_INDEX, false},
                    StoredDeviceCase{"index_past_the_list", Stored::INDEX_PAST_THE_LIST, false}),
    [](const testing::TestParamInfo<StoredDeviceCase> &param_info) { return std::string(param_info.param.name); });

TEST_F(SettingsScreenUseTest, BoostAndVolumeActAtOnceAndASaveKeepsThemForTheNextStart) {
    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);

    click_slider(screen, paths::BOOST_SLIDER, RATIO_OF_TWO);
    click_slider(screen, paths::VOLUME_SLIDER, RATIO_OF_HALF);
    EXPECT_EQ(value_of(screen, paths::BOOST_SLIDER), 2.0);
    // The boost reaches the voice chat as soon as the slider moves, before any Save.
    EXPECT_EQ(voice_chat->get_mic_boost(), 2.0);
    EXPECT_EQ(value_of(screen, paths::VOLUME_SLIDER), 0.5);
    ASSERT_NO_FATAL_FAILURE(leave_by(screen, SettingsScreen::SAVE_BUTTON_NAME));

    // Checked line by line, since the test does not fix the order of the keys.
    for (const char *line : {"[voice_chat]", "enabled=false", "microphone_boost=2.0", "playback_amplification=0.5"}) {
        EXPECT_TRUE(has_line(line)) << line << " in\n" << read_settings_file();
    }

    // A new start resets the voice chat's boost to 1.0; the saved 2.0 reaches it only when the
    // screen opens and reads the file.
    ASSERT_NO_FATAL_FAILURE(start_program());
    EXPECT_EQ(voice_chat->get_mic_boost(), 1.0);
    screen = open_screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(value_of(screen, paths::BOOST_SLIDER), 2.0);
    EXPECT_EQ(value_of(screen, paths::VOLUME_SLIDER), 0.5);
    EXPECT_EQ(voice_chat->get_mic_boost(), 2.0);
}

TEST_F(SettingsScreenUseTest, SwitchedOnItAsksForTheMicrophoneAndASaveKeepsItOnOrOff) {
    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);
    // A fresh process has no recorded permission.
    ASSERT_FALSE(voice_chat->has_record_audio_permission());

    click(screen, paths::ENABLED_BUTTON);
    EXPECT_TRUE(is_on(screen));
    // Switching on asks for the microphone and, with the default answer here, gets it.
    EXPECT_TRUE(voice_chat->has_record_audio_permission());
    EXPECT_EQ(logged(REINITIALISED, "INFO"), 1U);
    ASSERT_NO_FATAL_FAILURE(leave_by(screen, SettingsScreen::SAVE_BUTTON_NAME));
    EXPECT_TRUE(has_line("enabled=true")) << read_settings_file();

    // The next start shows it on, and a new process asks again.
    ASSERT_NO_FATAL_FAILURE(start_program());
    // Clears the log so the count below covers only this opening.
    engine.clear_captures();
    screen = open_screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(is_on(screen));
    // Opening with enabled=true in a new process asks again and re-initialises once.
    EXPECT_EQ(logged(REINITIALISED, "INFO"), 1U);

    click(screen, paths::ENABLED_BUTTON);
    EXPECT_FALSE(is_on(screen));
    // Switching off does not re-initialise; the count stays at the one from opening.
    EXPECT_EQ(logged(REINITIALISED, "INFO"), 1U);
    ASSERT_NO_FATAL_FAILURE(leave_by(screen, SettingsScreen::SAVE_BUTTON_NAME));
    EXPECT_TRUE(has_line("enabled=false")) << read_settings_file();

    ASSERT_NO_FATAL_FAILURE(start_program());
    screen = open_screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(is_on(screen));
}

TEST_F(SettingsScreenUseTest, WithThePermissionAlreadyRecordedOpeningItAsksNothing) {
    write_settings_file("[voice_chat]\n\nenabled=true\n");
    // With the permission already recorded, opening must neither ask nor re-initialise.
    voice_chat->set_has_record_audio_permission(true);

    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);

    EXPECT_TRUE(is_on(screen));
    EXPECT_EQ(logged(REINITIALISED, "INFO"), 0U);
}

TEST_F(SettingsScreenUseTest, ARefusedPermissionIsExplainedAndTheNextGrantHidesIt) {
    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);
    auto *error_label = node<Label>(screen, SettingsScreen::ERROR_LABEL_NAME);
    // The next permission request will be answered no.
    standin::OSAccess::set_permission_answer(OS::get_singleton(), false);

    click(screen, paths::ENABLED_BUTTON);
    EXPECT_TRUE(error_label->is_visible());
    EXPECT_EQ(text_of(screen, SettingsScreen::ERROR_LABEL_NAME), SettingsScreen::PERMISSION_REFUSED_TEXT);
    EXPECT_FALSE(voice_chat->has_record_audio_permission());

    standin::OSAccess::set_permission_answer(OS::get_singleton(), true);
    // The refused click left the button pressed, so one click turns it off and the next asks
    // again.
    click(screen, paths::ENABLED_BUTTON);
    click(screen, paths::ENABLED_BUTTON);
    EXPECT_TRUE(is_on(screen));
    EXPECT_FALSE(error_label->is_visible());
    EXPECT_TRUE(voice_chat->has_record_audio_permission());
}

TEST_F(SettingsScreenUseTest, ThePlaybackTestPlaysTheToneAt220HzAtTheChosenGains) {
    struct Gains {
        double boost_ratio;
        double volume_ratio;
        int peak;
    };
    // 0.2 of full scale, times the boost, times the volume.
    const Gains steps[] = {{0.4, 0.4, 6553}, {RATIO_OF_HALF, 0.4, 3277}, {0.4, RATIO_OF_TWO, 13107}};

    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);
    // Records the first sink's monitor, which carries what the default playback device plays.
    MonitorRecorder listener(ci_sink);
    ASSERT_TRUE(listener.start());

    click(screen, paths::PLAYBACK_TEST_BUTTON);
    EXPECT_EQ(text_of(screen, paths::PLAYBACK_TEST_BUTTON), SettingsScreen::PLAYBACK_STOP_TEXT);
    // The playback test runs the voice chat in local playback mode.
    EXPECT_EQ(voice_chat->get_audio_process_mode(), AudioProcessManager::PLAYBACK_LOCAL);
    EXPECT_FALSE(node<Label>(screen, SettingsScreen::ERROR_LABEL_NAME)->is_visible());

    for (const Gains &step : steps) {
        // Failures in this loop are labelled with the step's expected peak.
        SCOPED_TRACE(step.peak);
        click_slider(screen, paths::BOOST_SLIDER, step.boost_ratio);
        click_slider(screen, paths::VOLUME_SLIDER, step.volume_ratio);
        // Discards samples from before the gain change; a full second is waited for, but only its
        // last half is analysed, so the change-over is left out.
        listener.restart_recording();
        // Half a second once the change has had time to come through.
        ASSERT_TRUE(miniaudio_test::wait_until([&] { return listener.recorded_count() >= SAMPLES_PER_SECOND; }));
        const std::vector<std::int16_t> tail = listener.latest(SAMPLES_PER_SECOND / 2);
        // Allows one fifteenth of the peak, by integer division: 436 for 6553.
        EXPECT_NEAR(miniaudio_test::peak_of(tail), step.peak, step.peak / 15);
        const std::optional<double> frequency = miniaudio_test::zero_crossing_frequency(tail, SAMPLES_PER_SECOND);
        // An empty result means no frequency could be measured, and the step fails.
        ASSERT_TRUE(frequency.has_value());
        EXPECT_NEAR(*frequency, VoiceChat::TEST_TONE_FREQUENCY, 2.0);
    }
    auto *bar = node<ColorRect>(screen, paths::PLAYBACK_ACTIVITY_RECT);
    const float playing_width = bar->get_size().x;
    engine.iterations(3);
    // While the test plays, the activity bar grows by one unit per frame: three frames, three
    // more.
    EXPECT_EQ(bar->get_size().x, playing_width + 3);

    click(screen, paths::PLAYBACK_TEST_BUTTON);
    EXPECT_EQ(text_of(screen, paths::PLAYBACK_TEST_BUTTON), SettingsScreen::PLAYBACK_TEST_TEXT);
    listener.restart_recording();
    ASSERT_TRUE(miniaudio_test::wait_until([&] { return listener.recorded_count() >= SAMPLES_PER_SECOND / 2; }));
    // A quarter second after stopping, the monitor must carry exact silence.
    EXPECT_EQ(miniaudio_test::peak_of(listener.latest(SAMPLES_PER_SECOND / 4)), 0);
}

TEST_F(SettingsScreenUseTest, OneTestAtATime) {
    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);
    auto *tester = node<MicTester>(screen, paths::MIC_TESTER);

    click(screen, paths::PLAYBACK_TEST_BUTTON);
    // Starting the mic test stops the running playback test.
    click(screen, paths::MIC_TEST_BUTTON);
    EXPECT_TRUE(tester->is_recording());
    EXPECT_EQ(text_of(screen, paths::PLAYBACK_TEST_BUTTON), SettingsScreen::PLAYBACK_TEST_TEXT);

    // And starting the playback test stops the recording.
    click(screen, paths::PLAYBACK_TEST_BUTTON);
    EXPECT_EQ(tester->get_state(), MicTester::MIC_TEST_IDLE);
    EXPECT_EQ(text_of(screen, paths::PLAYBACK_TEST_BUTTON), SettingsScreen::PLAYBACK_STOP_TEXT);
    EXPECT_EQ(voice_chat->get_audio_process_mode(), AudioProcessManager::PLAYBACK_LOCAL);
}

struct LeaveCase {
    const char *name;
    bool by_key;
};

void PrintTo(const LeaveCase &row, std::ostream *out) {
    *out << row.name;
}

class LeaveWithoutSavingTest : public SettingsScreenUseTest, public testing::WithParamInterface<LeaveCase> {};

// The gains live in the voice chat, so they stay in effect; the file and the next visit keep the
// old values.
TEST_P(LeaveWithoutSavingTest, LeavingWithoutSavingDropsTheChanges) {
    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);
    // The file as the opening wrote it: the default devices only.
    const std::string saved = read_settings_file();

    click_slider(screen, paths::BOOST_SLIDER, RATIO_OF_TWO);
    click_slider(screen, paths::VOLUME_SLIDER, RATIO_OF_HALF);
    click(screen, paths::ENABLED_BUTTON);
    // Picks the second sink's microphone, a change that must not reach the file.
    user.pick_option(node<OptionButton>(screen, paths::CAPTURE_DROPDOWN), capture_index(second_ci_sink));
    engine.iterations(1);

    if (GetParam().by_key) {
        // A held key's repeats do not leave; its press does.
        user.key_press(KEY_ESCAPE, true);
        // Two frames give the repeated press time to act before the scene is checked.
        engine.iterations(2);
        EXPECT_EQ(engine.tree()->get_current_scene(), screen);
        user.key_press(KEY_ESCAPE);
        ASSERT_TRUE(iterate_until_current(screen_scenes::HOME));
    } else {
        ASSERT_NO_FATAL_FAILURE(leave_by(screen, SettingsScreen::EXIT_BUTTON_NAME));
    }

    EXPECT_EQ(read_settings_file(), saved);
    // The boost stays in the voice chat even though nothing was saved.
    EXPECT_EQ(voice_chat->get_mic_boost(), 2.0);
    screen = open_screen();
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(is_on(screen));
    EXPECT_EQ(value_of(screen, paths::BOOST_SLIDER), 1.0);
    EXPECT_EQ(value_of(screen, paths::VOLUME_SLIDER), 1.0);
    // The next visit shows the first sink again, as the file still holds it.
    EXPECT_EQ(node<OptionButton>(screen, paths::CAPTURE_DROPDOWN)->get_selected(), capture_index(ci_sink));
}

INSTANTIATE_TEST_SUITE_P(Ways, LeaveWithoutSavingTest,
                         testing::Values(LeaveCase{"exit_button", false}, LeaveCase{"cancel_key", true}),
                         [](const testing::TestParamInfo<LeaveCase> &param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(SettingsScreenUseTest, ResetDuringARecordingStopsItAndSavesTheDefaults) {
    ASSERT_TRUE(voice_chat->update_device_info());
    // Stores the second sink and non-default gains with voice chat on, so the reset has something
    // to change.
    write_settings_file(
        "[voice_chat]\n\nenabled=true\n" +
        device_lines("capture", capture_index(second_ci_sink), second_ci_sink.capture_device_name()) +
        device_lines("playback", playback_index(second_ci_sink), second_ci_sink.playback_device_name()) +
        "microphone_boost=2.0\nplayback_amplification=0.5\n");
    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(is_on(screen));
    auto *tester = node<MicTester>(screen, paths::MIC_TESTER);
    // A running recording, which the reset must stop.
    click(screen, paths::MIC_TEST_BUTTON);
    ASSERT_TRUE(tester->is_recording());

    click(screen, SettingsScreen::RESET_BUTTON_NAME);

    EXPECT_EQ(tester->get_state(), MicTester::MIC_TEST_IDLE);
    EXPECT_FALSE(is_on(screen));
    EXPECT_EQ(value_of(screen, paths::BOOST_SLIDER), 1.0);
    EXPECT_EQ(value_of(screen, paths::VOLUME_SLIDER), 1.0);
    EXPECT_EQ(voice_chat->get_mic_boost(), 1.0);
    EXPECT_EQ(node<OptionButton>(screen, paths::CAPTURE_DROPDOWN)->get_selected(), capture_index(ci_sink));
    // The reset writes the defaults to the file at once, without a Save.
    EXPECT_EQ(read_settings_file(), default_devices_text());
    EXPECT_FALSE(node<Label>(screen, SettingsScreen::ERROR_LABEL_NAME)->is_visible());
}

TEST_F(SettingsScreenUseTest, AScreenOpenedInTheEditorTouchesNoDevice) {
    // The screen is opened as in the editor.
    engine.set_editor_hint(true);
    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);

    EXPECT_EQ(node<OptionButton>(screen, paths::CAPTURE_DROPDOWN)->get_item_count(), 0);
    EXPECT_FALSE(voice_chat->is_process_capture_data());
    // No info message containing "Found" is logged.
    EXPECT_EQ(logged("Found", "INFO"), 0U);
}

struct MissingNodeCase {
    const char *name;
    const char *autoload;
};

void PrintTo(const MissingNodeCase &row, std::ostream *out) {
    *out << row.name;
}

class MissingServiceTest : public SettingsScreenUseTest, public testing::WithParamInterface<MissingNodeCase> {
protected:
    // Set in the constructor so SetUp's first start already leaves this autoload out; GetParam is
    // available there in gtest.
    MissingServiceTest() { left_out_autoload = GetParam().autoload; }
};

// A project without one of the two service nodes: Save skips what needs the missing one and
// still goes home. Without the settings nothing is written; without the voice chat the controls
// the user sees are saved and the stored devices stay.
TEST_P(MissingServiceTest, SaveStillGoesHome) {
    // Only one node is left out per case, so the other service is present.
    const bool has_settings = left_out_autoload != "Settings";
    const std::string stored_devices =
        device_lines("capture", 3, "Kept microphone") + device_lines("playback", 4, "Kept speaker");
    write_settings_file("[voice_chat]\n\nenabled=false\n" + stored_devices +
                        "microphone_boost=1.0\nplayback_amplification=1.0\n");
    // The text as written, to compare with when no save may happen.
    const std::string before = read_settings_file();
    SettingsScreen *screen = open_screen();
    ASSERT_NE(screen, nullptr);

    click(screen, paths::ENABLED_BUTTON);
    click_slider(screen, paths::BOOST_SLIDER, RATIO_OF_TWO);
    click_slider(screen, paths::VOLUME_SLIDER, RATIO_OF_HALF);
    ASSERT_NO_FATAL_FAILURE(leave_by(screen, SettingsScreen::SAVE_BUTTON_NAME));

    EXPECT_NE(Object::cast_to<HomeScreen>(engine.tree()->get_current_scene()), nullptr);
    if (!has_settings) {
        // Without the settings node, the file is untouched and no save is logged.
        EXPECT_EQ(read_settings_file(), before);
        EXPECT_EQ(logged(SAVED, "INFO"), 0U);
        return;
    }
    // Without the voice chat, the switch and both gains are saved while the stored devices stay as
    // they were.
    EXPECT_EQ(read_settings_file(), "[voice_chat]\n\nenabled=true\n" + stored_devices +
                                        "microphone_boost=2.0\nplayback_amplification=0.5\n");
    EXPECT_EQ(logged(SAVED, "INFO"), 1U);
}

INSTANTIATE_TEST_SUITE_P(Nodes, MissingServiceTest,
                         testing::Values(MissingNodeCase{"no_settings", "Settings"},
                                         MissingNodeCase{"no_voice_chat", "GlobalVoiceChat"}),
                         [](const testing::TestParamInfo<MissingNodeCase> &param_info) {
                             return std::string(param_info.param.name);
                         });

} // namespace
