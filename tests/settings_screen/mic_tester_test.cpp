// The microphone test on the settings screen, driven by clicks, on the private sound server: a
// tone played into the first sink is recorded from its monitor and played back into the second
// sink, whose monitor the test listens to. The recording's length is read from a clock the test
// sets; the playback time runs on the engine's frames.
#include "settings_screen_fixture.hpp"

#include "util/gd_colours.h"

#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_standin/class_access.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace {

using namespace godot;
using miniaudio_test::MonitorRecorder;
using miniaudio_test::TonePlayer;
using settings_screen_test::ci_sink;
using settings_screen_test::ManualClock;
using settings_screen_test::SAMPLES_PER_SECOND;
using settings_screen_test::second_ci_sink;
using settings_screen_test::SettingsScreenTest;
namespace paths = settings_screen_test;

constexpr double FED_TONE_FREQUENCY = 440.0;
constexpr double FED_TONE_AMPLITUDE = 0.3;
constexpr int FED_TONE_PEAK = 9830; // 0.3 of full scale
// Louder than any noise of the path, well below the fed tone.
constexpr int SOUND_THRESHOLD = 1000;

// The part of a recording between its first and its last loud sample.
std::span<const std::int16_t> sound_in(const std::vector<std::int16_t> &samples) {
    const auto loud = [](std::int16_t sample) { return std::abs(sample) > SOUND_THRESHOLD; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    if (first == samples.end()) {
        return {};
    }
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    return {first, last};
}

class MicTesterTest : public SettingsScreenTest {
protected:
    void SetUp() override {
        SettingsScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        screen = open_screen();
        ASSERT_NE(screen, nullptr);
        tester = node<MicTester>(screen, paths::MIC_TESTER);
        ASSERT_NE(tester, nullptr);
        tester->set_clock(clock.reader());
        timer = node<Timer>(screen, paths::MIC_RECORD_TIMER);
        ASSERT_NE(timer, nullptr);
    }

    void click_test_button() {
        user.click_on(node<Button>(screen, paths::MIC_TEST_BUTTON));
        engine.iterations(1);
    }
    [[nodiscard]] std::string button_text() const { return text_of(screen, paths::MIC_TEST_BUTTON); }
    [[nodiscard]] std::string help_text() const { return text_of(screen, paths::MIC_TEST_HELP); }
    [[nodiscard]] Color help_colour() const {
        return node<Label>(screen, paths::MIC_TEST_HELP)->get_theme_color("font_color");
    }

    // Recording through a click, the capture device running.
    void start_recording() {
        click_test_button();
        ASSERT_TRUE(tester->is_recording()) << help_text();
    }
    // Playing back into the second sink, chosen as a user would.
    void play_back_into_the_second_sink() {
        user.pick_option(node<OptionButton>(screen, paths::PLAYBACK_DROPDOWN), playback_index(second_ci_sink));
        engine.iterations(1);
    }
    // A tone on the first sink, so its monitor (the default capture device) hears it.
    void feed_the_microphone() {
        feeder.emplace(ci_sink, FED_TONE_FREQUENCY, FED_TONE_AMPLITUDE);
        ASSERT_TRUE(feeder->start());
    }
    // Real time for the capture device: the feeder's count, not the engine's frames, which would
    // run the record timer.
    void let_the_tone_play_for(std::size_t samples) {
        const std::uint64_t target = feeder->played_count() + samples;
        ASSERT_TRUE(miniaudio_test::wait_until([&] { return feeder->played_count() >= target; }));
    }

    void expect_idle() const {
        EXPECT_EQ(tester->get_state(), MicTester::MIC_TEST_IDLE);
        EXPECT_EQ(help_text(), MicTester::IDLE_HELP_TEXT);
        EXPECT_EQ(help_colour(), GDColours::WHITE);
        EXPECT_EQ(button_text(), MicTester::TEST_BUTTON_TEXT);
        EXPECT_TRUE(timer->is_stopped());
    }

    SettingsScreen *screen = nullptr;
    MicTester *tester = nullptr;
    Timer *timer = nullptr;
    ManualClock clock;
    std::optional<TonePlayer> feeder;
};

TEST_F(MicTesterTest, RecordsTheMicrophoneAndPlaysItBackForTheRecordedTimeAndAFifthOfASecond) {
    ASSERT_NO_FATAL_FAILURE(feed_the_microphone());
    ASSERT_NO_FATAL_FAILURE(play_back_into_the_second_sink());
    MonitorRecorder listener(second_ci_sink);
    ASSERT_TRUE(listener.start());
    expect_idle();

    ASSERT_NO_FATAL_FAILURE(start_recording());
    EXPECT_EQ(button_text(), MicTester::PLAY_BUTTON_TEXT);
    EXPECT_EQ(help_text(), MicTester::RECORDING_HELP_TEXT);
    EXPECT_EQ(voice_chat->get_audio_process_mode(), AudioProcessManager::RECORD_LOCAL);
    ASSERT_NO_FATAL_FAILURE(let_the_tone_play_for(2 * SAMPLES_PER_SECOND));
    clock.now_ms += 2000;
    // Nothing plays while recording.
    EXPECT_EQ(sound_in(listener.latest(SAMPLES_PER_SECOND)).size(), 0U);

    listener.restart_recording();
    click_test_button();
    ASSERT_TRUE(tester->is_playing());
    EXPECT_EQ(button_text(), MicTester::STOP_BUTTON_TEXT);
    EXPECT_EQ(help_text(), MicTester::PLAYBACK_HELP_TEXT);
    EXPECT_EQ(voice_chat->get_audio_process_mode(), AudioProcessManager::PLAYBACK_LOCAL);
    EXPECT_DOUBLE_EQ(timer->get_wait_time(), 2.2);

    // The recording comes out of the second sink once, then silence.
    ASSERT_TRUE(miniaudio_test::wait_until([&] { return listener.recorded_count() >= 3 * SAMPLES_PER_SECOND; }));
    const std::vector<std::int16_t> heard = listener.latest(3 * SAMPLES_PER_SECOND);
    const std::span<const std::int16_t> sound = sound_in(heard);
    EXPECT_NEAR(static_cast<double>(sound.size()) / SAMPLES_PER_SECOND, 2.0, 0.4);
    EXPECT_NEAR(miniaudio_test::peak_of(sound), FED_TONE_PEAK, 800);
    const std::optional<double> frequency = miniaudio_test::median_crossing_frequency(sound, SAMPLES_PER_SECOND);
    ASSERT_TRUE(frequency.has_value());
    EXPECT_NEAR(*frequency, FED_TONE_FREQUENCY, 2.0);

    // The engine's time: the test ends by itself 2.2 s into the playback.
    engine.process_frames(1, 2.1);
    EXPECT_TRUE(tester->is_playing());
    engine.process_frames(1, 0.15);
    expect_idle();
}

struct RecordingLengthCase {
    const char *name;
    // The clock's step between the start of the recording and its end.
    std::int64_t clock_step_ms;
    // Ended by the record timer, else by a click.
    bool by_timeout;
    double playback_seconds;
};

void PrintTo(const RecordingLengthCase &row, std::ostream *out) {
    *out << row.name;
}

class MicTesterRecordingLengthTest : public MicTesterTest, public testing::WithParamInterface<RecordingLengthCase> {};

// Whatever the clock did meanwhile, the playback lasts between 0.2 s and 10.2 s.
TEST_P(MicTesterRecordingLengthTest, ThePlaybackLastsTheRecordedTimeWithinTheRecordingsRange) {
    const RecordingLengthCase &row = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_recording());
    EXPECT_DOUBLE_EQ(timer->get_wait_time(), MicTester::RECORD_LIMIT_SECONDS);

    clock.now_ms += row.clock_step_ms;
    if (row.by_timeout) {
        engine.process_frames(1, MicTester::RECORD_LIMIT_SECONDS - 0.1);
        EXPECT_TRUE(tester->is_recording());
        engine.process_frames(1, 0.15);
    } else {
        click_test_button();
    }

    ASSERT_TRUE(tester->is_playing());
    EXPECT_DOUBLE_EQ(timer->get_wait_time(), row.playback_seconds);
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
    engine.process_frames(1, row.playback_seconds - 0.1);
    EXPECT_TRUE(tester->is_playing());
    engine.process_frames(1, 0.15);
    expect_idle();
}

INSTANTIATE_TEST_SUITE_P(Clocks, MicTesterRecordingLengthTest,
                         testing::Values(RecordingLengthCase{"clicked_after_three_seconds", 3000, false, 3.2},
                                         RecordingLengthCase{"ten_second_limit", 10000, true, 10.2},
                                         RecordingLengthCase{"clock_stepped_back_an_hour", -3'600'000, false, 0.2},
                                         RecordingLengthCase{"clock_jumped_a_day_ahead", 86'400'000, true, 10.2}),
                         [](const testing::TestParamInfo<RecordingLengthCase> &param_info) {
                             return std::string(param_info.param.name);
                         });

TEST_F(MicTesterTest, AClickDuringPlaybackStopsItAtOnce) {
    ASSERT_NO_FATAL_FAILURE(feed_the_microphone());
    ASSERT_NO_FATAL_FAILURE(play_back_into_the_second_sink());
    MonitorRecorder listener(second_ci_sink);
    ASSERT_TRUE(listener.start());
    ASSERT_NO_FATAL_FAILURE(start_recording());
    ASSERT_NO_FATAL_FAILURE(let_the_tone_play_for(3 * SAMPLES_PER_SECOND));
    clock.now_ms += 3000;
    click_test_button();
    ASSERT_TRUE(tester->is_playing());
    listener.restart_recording();
    ASSERT_TRUE(miniaudio_test::wait_until([&] { return !sound_in(listener.latest(SAMPLES_PER_SECOND)).empty(); }));

    click_test_button();

    expect_idle();
    listener.restart_recording();
    ASSERT_TRUE(miniaudio_test::wait_until([&] { return listener.recorded_count() >= SAMPLES_PER_SECOND / 2; }));
    // What the server had buffered is gone well before the last quarter of a second.
    EXPECT_EQ(sound_in(listener.latest(SAMPLES_PER_SECOND / 4)).size(), 0U);
}

TEST_F(MicTesterTest, ARefusedPermissionEndsTheTestWithTheFailureInRed) {
    standin::OSAccess::set_permission_answer(OS::get_singleton(), false);

    click_test_button();

    EXPECT_EQ(tester->get_state(), MicTester::MIC_TEST_IDLE);
    EXPECT_EQ(help_text(), MicTester::FAILURE_HELP_TEXT);
    EXPECT_EQ(help_colour(), GDColours::RED);
    EXPECT_EQ(button_text(), MicTester::TEST_BUTTON_TEXT);
    EXPECT_EQ(logged("Successfully started capture device", "INFO"), 0U);

    // Granted the next time: the context is made again and the recording starts.
    standin::OSAccess::set_permission_answer(OS::get_singleton(), true);
    click_test_button();
    EXPECT_TRUE(tester->is_recording());
    EXPECT_EQ(help_colour(), GDColours::WHITE);
    EXPECT_EQ(logged("Successfully re-initialised miniaudio context.", "INFO"), 1U);
}

TEST_F(MicTesterTest, PickingACaptureDeviceSwitchesARunningRecordingOnly) {
    auto *dropdown = node<OptionButton>(screen, paths::CAPTURE_DROPDOWN);
    const auto started_devices = [&] {
        std::vector<std::string> devices;
        const std::string started = "Successfully started capture device: ";
        for (const std::string &message : engine.log_messages()) {
            if (message.starts_with(started)) {
                devices.push_back(message.substr(started.size()));
            }
        }
        return devices;
    };

    user.pick_option(dropdown, capture_index(second_ci_sink));
    engine.iterations(1);
    EXPECT_TRUE(started_devices().empty());

    ASSERT_NO_FATAL_FAILURE(start_recording());
    user.pick_option(dropdown, capture_index(ci_sink));
    engine.iterations(1);
    EXPECT_TRUE(tester->is_recording());
    EXPECT_EQ(started_devices(),
              (std::vector<std::string>{second_ci_sink.capture_device_name(), ci_sink.capture_device_name()}));
}

TEST_F(MicTesterTest, TheBarsFollowTheRecordedLevelAndThenThePlayedOne) {
    ASSERT_NO_FATAL_FAILURE(feed_the_microphone());
    auto *mic_bar = node<ColorRect>(screen, paths::MIC_ACTIVITY_RECT);
    auto *playback_bar = node<ColorRect>(screen, paths::PLAYBACK_ACTIVITY_RECT);
    const auto width = [](const ColorRect *bar) { return bar->get_size().x; };
    ASSERT_EQ(width(mic_bar), 0.0F);

    ASSERT_NO_FATAL_FAILURE(start_recording());
    // The fed tone's level is about 0.21, a bar of about 106.
    ASSERT_TRUE(miniaudio_test::wait_until([&] { return voice_chat->get_capture_activity_level() > 0.15F; }));
    const float recording_width = width(mic_bar);
    engine.iterations(30);
    EXPECT_EQ(width(mic_bar), recording_width + 30);
    EXPECT_EQ(width(playback_bar), 0.0F);
    EXPECT_LT(mic_bar->get_modulate().a, 1.0F);

    ASSERT_NO_FATAL_FAILURE(let_the_tone_play_for(SAMPLES_PER_SECOND));
    clock.now_ms += 10000;
    click_test_button();
    ASSERT_TRUE(tester->is_playing());
    // Not recording: the microphone's bar empties three at a time.
    const float played_mic_width = width(mic_bar);
    engine.iterations(3);
    EXPECT_EQ(width(mic_bar), played_mic_width - 9);
    ASSERT_TRUE(miniaudio_test::wait_until([&] { return voice_chat->get_average_playback_activity_level() > 0.15F; }));
    const float playing_width = width(playback_bar);
    engine.iterations(5);
    EXPECT_EQ(width(playback_bar), playing_width + 5);

    // Done: both empty.
    click_test_button();
    const float stopped_width = width(playback_bar);
    engine.iterations(2);
    EXPECT_EQ(width(playback_bar), std::max(stopped_width - 6, 0.0F));
}

struct BarCase {
    const char *name;
    float width;
    float alpha;
    float level;
    float next_width;
    float next_alpha;
};

void PrintTo(const BarCase &row, std::ostream *out) {
    *out << row.name;
}

class ActivityBarTest : public godot::standin::testing::EngineTest, public testing::WithParamInterface<BarCase> {};

// One frame of the animation: the width steps toward 500 times the level, the alpha eases 5 %
// of the way toward 0.5 plus half the level, in the bar's own colour.
TEST_P(ActivityBarTest, OneFrameStepsTheWidthAndEasesTheAlpha) {
    const BarCase &row = GetParam();
    auto *bar = memnew(ColorRect);
    bar->set_color(Color(0.2F, 0.8F, 0.3F, 1.0F));
    bar->set_modulate(Color(1, 1, 1, row.alpha));
    bar->set_size(Vector2(row.width, 20));

    MicTester::update_device_activity_rect(row.level, bar);

    EXPECT_FLOAT_EQ(bar->get_size().x, row.next_width);
    EXPECT_FLOAT_EQ(bar->get_size().y, 20.0F);
    EXPECT_NEAR(bar->get_modulate().a, row.next_alpha, 1e-6);
    EXPECT_FLOAT_EQ(bar->get_modulate().r, 0.2F);
    EXPECT_FLOAT_EQ(bar->get_modulate().g, 0.8F);
    EXPECT_FLOAT_EQ(bar->get_modulate().b, 0.3F);
    memdelete(bar);
}

INSTANTIATE_TEST_SUITE_P(Frames, ActivityBarTest,
                         testing::Values(BarCase{"grows_by_one_toward_a_louder_level", 10, 1.0F, 0.1F, 11, 0.9775F},
                                         BarCase{"shrinks_by_one_toward_a_softer_level", 60, 0.5F, 0.1F, 59, 0.5025F},
                                         BarCase{"empties_by_three_in_silence", 60, 0.5F, 0.0F, 57, 0.5F},
                                         BarCase{"stays_at_its_target", 50, 0.55F, 0.1F, 50, 0.55F},
                                         BarCase{"never_below_nothing", 2, 1.0F, 0.0F, 0, 0.975F}),
                         [](const testing::TestParamInfo<BarCase> &param_info) {
                             return std::string(param_info.param.name);
                         });

} // namespace
