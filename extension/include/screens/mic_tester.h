#pragma once

#include <godot_cpp/classes/control.hpp>

#include <cstdint>
#include <functional>

namespace godot {
class Button;
class ColorRect;
class Label;
class Timer;
} // namespace godot

class VoiceChat;

// The settings screen's microphone test: one press records from the chosen capture device into
// the local loopback voice for up to RECORD_LIMIT_SECONDS, the next press (or the limit) plays
// the recording back on the chosen playback device for as long as it was recorded plus
// PLAYBACK_MARGIN_SECONDS; a press during playback, or the end of that time, ends the test.
// The recording stays silent unless the voice chat's microphone switch is on (the settings
// screen sets it).
class MicTester : public godot::Control {
    GDCLASS(MicTester, godot::Control)

public:
    enum MicTestState : std::int32_t {
        MIC_TEST_IDLE = 0,
        // A start failed; set just before stop(), which returns to idle.
        MIC_TEST_ERROR = 1,
        MIC_TEST_RECORDING = 2,
        MIC_TEST_PLAYBACK = 3,
    };

    // Milliseconds on a clock that only moves forward.
    using Clock = std::function<std::int64_t()>;

    // Emitted without arguments once a recording has started.
    static constexpr const char *SIGNAL_MIC_TEST_STARTED = "mic_test_started";

    static constexpr const char *MIC_TEST_BUTTON_NAME = "MicTestButton";
    static constexpr const char *MIC_TEST_HELP_LABEL_NAME = "MicTestHelpLabel";
    static constexpr const char *MIC_ACTIVITY_RECT_NAME = "MicActivityRect";
    static constexpr const char *MIC_RECORD_TIMER_NAME = "MicRecordTimer";

    static constexpr const char *IDLE_HELP_TEXT = "Click \"Test\" to record";
    static constexpr const char *RECORDING_HELP_TEXT =
        "Recording... Click \"Play\" to stop recording and hear your beautiful voice";
    static constexpr const char *PLAYBACK_HELP_TEXT =
        "Playing back... Click \"Stop\" to stop conclude the microphone test";
    static constexpr const char *FAILURE_HELP_TEXT = "Failed to start microphone test";
    static constexpr const char *TEST_BUTTON_TEXT = "Test";
    static constexpr const char *PLAY_BUTTON_TEXT = "Play";
    static constexpr const char *STOP_BUTTON_TEXT = "Stop";

    static constexpr double RECORD_LIMIT_SECONDS = 10.0;
    static constexpr double PLAYBACK_MARGIN_SECONDS = 0.2;

    void _enter_tree() override;
    void _ready() override;
    void _process(double delta) override;

    void on_mic_test_clicked();
    void on_mic_record_timer_timeout();

    void start_mic_test();
    void finish_recording();
    // Back to idle: idle texts, timer stopped, all devices stopped and buffered audio dropped.
    void stop();
    // Enters what the current state shows.
    void action();
    void process_recording_state();
    void process_playback_state();
    void process_error_state();
    void display_mic_test_help(const char *text, bool is_error);

    // While recording (resp. playing back) the device is switched at once; a failed switch ends
    // the test. Otherwise the index is only stored.
    MicTester *set_capture_device_index(int index);
    MicTester *set_playback_device_index(int index);
    [[nodiscard]] bool is_recording() const;
    [[nodiscard]] bool is_playing() const;
    [[nodiscard]] MicTestState get_state() const { return state; }

    bool android_request_record_audio_permission();

    // The monotonic clock in milliseconds: a step of the wall clock must not change how long a
    // recording lasted.
    static std::int64_t get_current_time();
    // The clock the recording's length is measured on; get_current_time unless replaced.
    MicTester *set_clock(Clock clock);

    // One frame of an activity bar's animation toward `level` (0 to 1): the alpha eases toward
    // 0.5 + level / 2, the width steps toward 500 * level.
    static void update_device_activity_rect(float level, godot::ColorRect *rect);

protected:
    static void _bind_methods();

private:
    void fail();

    MicTestState state = MIC_TEST_IDLE;
    godot::Button *mic_test_button = nullptr;
    godot::Label *mic_test_help_label = nullptr;
    godot::ColorRect *mic_activity_rect = nullptr;
    godot::Timer *mic_record_timer = nullptr;
    VoiceChat *voice_chat = nullptr;
    std::int32_t capture_device_index = 0;
    std::int32_t playback_device_index = 0;
    // On `clock`.
    std::int64_t recording_started_ms = 0;
    Clock clock = &MicTester::get_current_time;
};
