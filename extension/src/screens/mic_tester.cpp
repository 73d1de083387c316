/*
 * Runs a microphone test: a press records from the chosen capture device, a second press or the
 * time limit plays the recording back, and playback ends after the recorded length plus a margin.
 * One state field decides what a click and a timer timeout do. action() and the process_*_state
 * methods apply each state's help text, button text, timer and audio mode. A single one-shot timer
 * first holds the recording limit, then the playback length measured with the replaceable clock.
 * Every frame the activity bar eases toward the capture level while recording, and toward silence
 * otherwise.
 */
#include "screens/mic_tester.h"

#include "util/function_name_resolver.h"
#include "util/gd_colours.h"
#include "util/gd_util.h"
#include "voice_chat/voice_chat.h"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <chrono>
#include <utility>

using namespace godot;

namespace {

// Resolves the method's registered name, so binding and Callables use the same string.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<MicTester, Method>();
}

constexpr const char *FONT_COLOR = "font_color";
constexpr const char *RECORD_AUDIO_PERMISSION = "RECORD_AUDIO";

// Fraction of the gap to the target alpha closed on each call.
constexpr float ALPHA_EASING = 0.05F;
// Bar width at a level of 1.0.
constexpr float FULL_LEVEL_WIDTH = 500.0F;
// Pixels the bar grows, or shrinks while sound is heard, on each call.
constexpr float WIDTH_STEP = 1.0F;
// Silence empties the bar faster than a falling level.
constexpr float SILENT_WIDTH_STEP = 3.0F;

} // namespace

void MicTester::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&MicTester::on_mic_test_clicked>()), &MicTester::on_mic_test_clicked);
    ClassDB::bind_method(D_METHOD(bound_name<&MicTester::on_mic_record_timer_timeout>()),
                         &MicTester::on_mic_record_timer_timeout);
    ADD_SIGNAL(MethodInfo(SIGNAL_MIC_TEST_STARTED));
}

// Skipped in the editor, so voice_chat stays null there and the handlers below return early.
void MicTester::_enter_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    voice_chat = GDUtil::find_node<VoiceChat>(this, VoiceChat::NODE_PATH);
}

void MicTester::_ready() {
    mic_record_timer = GDUtil::find_node<Timer>(this, MIC_RECORD_TIMER_NAME);
    if (mic_record_timer != nullptr) {
        // One-shot and not autostarted; its wait time is set again before each start.
        mic_record_timer->set_wait_time(RECORD_LIMIT_SECONDS);
        mic_record_timer->set_one_shot(true);
        mic_record_timer->set_autostart(false);
        GDUtil::connect(mic_record_timer, "timeout",
                        Callable(this, bound_name<&MicTester::on_mic_record_timer_timeout>()), 0);
    }
    mic_test_button = GDUtil::find_node<Button>(this, MIC_TEST_BUTTON_NAME);
    if (mic_test_button != nullptr) {
        GDUtil::connect(mic_test_button, "pressed", Callable(this, bound_name<&MicTester::on_mic_test_clicked>()), 0);
        mic_test_help_label = GDUtil::find_node<Label>(mic_test_button, MIC_TEST_HELP_LABEL_NAME);
    }
    // Needs the help label found above; display_mic_test_help returns early when the label is
    // null.
    display_mic_test_help(IDLE_HELP_TEXT, false);
    mic_activity_rect = GDUtil::find_node<ColorRect>(this, MIC_ACTIVITY_RECT_NAME);
    set_process(true);
    set_process_input(false);
    set_physics_process(false);
}

void MicTester::_process(double) {
    if (GDUtil::is_editor_mode() || mic_activity_rect == nullptr) {
        return;
    }
    // A level of 0 while not recording makes the bar shrink at SILENT_WIDTH_STEP.
    const float level = is_recording() && voice_chat != nullptr ? voice_chat->get_capture_activity_level() : 0.0F;
    update_device_activity_rect(level, mic_activity_rect);
}

// A click in idle or error starts a new test, during recording moves to playback early, and during
// playback stops.
void MicTester::on_mic_test_clicked() {
    switch (state) {
        case MIC_TEST_IDLE:
        case MIC_TEST_ERROR:
            start_mic_test();
            break;
        case MIC_TEST_RECORDING:
            finish_recording();
            break;
        case MIC_TEST_PLAYBACK:
            state = MIC_TEST_IDLE;
            stop();
            break;
    }
}

// During recording, a timeout ends recording just as a click would. In any other state it ends
// playback.
void MicTester::on_mic_record_timer_timeout() {
    if (state == MIC_TEST_RECORDING) {
        finish_recording();
        return;
    }
    // The playback time is up.
    state = MIC_TEST_IDLE;
    stop();
}

void MicTester::start_mic_test() {
    if (voice_chat == nullptr) {
        return;
    }
    // All devices are stopped, voice_chat is cleared and activity levels are reset before the
    // permission check and capture start.
    voice_chat->stop_all_devices()->set_is_using_wave_form(false);
    voice_chat->clear().reset_activity_levels();

    if (!android_request_record_audio_permission()) {
        state = MIC_TEST_ERROR;
        // Stamped even on error, so the clock always holds the latest attempt.
        recording_started_ms = clock();
        process_error_state();
        return;
    }
    const bool started = voice_chat->start_capture_device(capture_device_index);
    // The state follows the capture result, and action() then applies the recording or error
    // state. The signal fires only on success.
    state = started ? MIC_TEST_RECORDING : MIC_TEST_ERROR;
    recording_started_ms = clock();
    action();
    if (started) {
        GDUtil::emit_signal(this, SIGNAL_MIC_TEST_STARTED);
    }
}

void MicTester::finish_recording() {
    if (voice_chat == nullptr) {
        return;
    }
    // Playback must start before the state changes. If it fails, fail() shows the error and stop()
    // shuts the devices.
    if (!voice_chat->start_playback_device(playback_device_index)) {
        fail();
        return;
    }
    state = MIC_TEST_PLAYBACK;
    process_playback_state();
}

void MicTester::stop() {
    // stop() sets the state to idle itself, so any caller, including the error path, ends with an
    // idle state.
    state = MIC_TEST_IDLE;
    display_mic_test_help(IDLE_HELP_TEXT, false);
    if (mic_test_button != nullptr) {
        mic_test_button->set_text(TEST_BUTTON_TEXT);
    }
    if (mic_record_timer != nullptr) {
        mic_record_timer->stop();
    }
    if (voice_chat != nullptr) {
        voice_chat->stop_all_devices()->clear().reset_activity_levels();
    }
}

void MicTester::action() {
    switch (state) {
        case MIC_TEST_IDLE:
            stop();
            break;
        case MIC_TEST_ERROR:
            process_error_state();
            break;
        case MIC_TEST_RECORDING:
            process_recording_state();
            break;
        case MIC_TEST_PLAYBACK:
            process_playback_state();
            break;
    }
}

void MicTester::process_recording_state() {
    display_mic_test_help(RECORDING_HELP_TEXT, false);
    if (mic_test_button != nullptr) {
        mic_test_button->set_text(PLAY_BUTTON_TEXT);
    }
    if (mic_record_timer != nullptr) {
        // Restarted with the full limit, so a recording is cut off after RECORD_LIMIT_SECONDS.
        mic_record_timer->set_wait_time(RECORD_LIMIT_SECONDS);
        mic_record_timer->start();
    }
    // No playback device runs, so the captured frames pile up in the loopback voice.
    if (voice_chat != nullptr) {
        voice_chat->set_audio_process_mode(AudioProcessManager::RECORD_LOCAL);
    }
}

void MicTester::process_playback_state() {
    display_mic_test_help(PLAYBACK_HELP_TEXT, false);
    if (mic_test_button != nullptr) {
        mic_test_button->set_text(STOP_BUTTON_TEXT);
    }
    if (mic_record_timer != nullptr) {
        mic_record_timer->stop();
    }
    if (voice_chat != nullptr) {
        // Capture stops before the mode switches to PLAYBACK_LOCAL.
        voice_chat->stop_capture_device()->set_audio_process_mode(AudioProcessManager::PLAYBACK_LOCAL);
    }
    // A recording lasts between nothing and the limit, whatever the clock says: an unclamped
    // negative wait is refused by the timer, a huge one keeps the devices up for hours.
    const double recorded_seconds =
        std::clamp(static_cast<double>(clock() - recording_started_ms) * 0.001, 0.0, RECORD_LIMIT_SECONDS);
    // Example: started at 10000 ms and now 13500 ms gives 3.5 s, so the timer waits 3.5 plus
    // PLAYBACK_MARGIN_SECONDS.
    if (mic_record_timer != nullptr) {
        mic_record_timer->set_wait_time(recorded_seconds + PLAYBACK_MARGIN_SECONDS);
        mic_record_timer->start();
    }
}

void MicTester::process_error_state() {
    // stop() writes the idle text and sets the state to idle, then the failure text replaces it in
    // red. The state therefore reads idle afterwards, and the next click starts a new test.
    stop();
    display_mic_test_help(FAILURE_HELP_TEXT, true);
}

void MicTester::fail() {
    state = MIC_TEST_ERROR;
    process_error_state();
}

void MicTester::display_mic_test_help(const char *text, bool is_error) {
    if (mic_test_help_label == nullptr) {
        return;
    }
    mic_test_help_label->set_text(text);
    mic_test_help_label->add_theme_color_override(FONT_COLOR, is_error ? GDColours::RED : GDColours::WHITE);
}

// Changing the device during recording restarts capture on the new index, and a failure ends the
// test. In other states the index is only stored for the next start.
MicTester *MicTester::set_capture_device_index(int index) {
    capture_device_index = index;
    if (state == MIC_TEST_RECORDING && voice_chat != nullptr && !voice_chat->start_capture_device(index)) {
        fail();
    }
    return this;
}

// During playback the new index starts at once, and a failure ends the test. Otherwise it is only
// stored.
MicTester *MicTester::set_playback_device_index(int index) {
    playback_device_index = index;
    if (state == MIC_TEST_PLAYBACK && voice_chat != nullptr && !voice_chat->start_playback_device(index)) {
        fail();
    }
    return this;
}

bool MicTester::is_recording() const {
    return state == MIC_TEST_RECORDING;
}

bool MicTester::is_playing() const {
    return state == MIC_TEST_PLAYBACK;
}

// Returns at once when permission is already held. A refused request returns false, and
// start_mic_test then shows the error. After a grant, voice_chat is stopped, cleared and rebuilt
// before capture starts.
bool MicTester::android_request_record_audio_permission() {
    if (voice_chat->has_record_audio_permission()) {
        return true;
    }
    if (!OS::get_singleton()->request_permission(RECORD_AUDIO_PERMISSION)) {
        return false;
    }
    // The audio context was made without the microphone: make it again.
    voice_chat->set_has_record_audio_permission(true)->stop_all_devices()->clear().reset_activity_levels();
    voice_chat->reinitialise();
    return true;
}

std::int64_t MicTester::get_current_time() {
    using std::chrono::milliseconds;
    // steady_clock is monotonic, so changes to the wall clock cannot shift a measured recording
    // length.
    return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

MicTester *MicTester::set_clock(Clock replacement) {
    clock = std::move(replacement);
    return this;
}

// Alpha closes 5% of the gap to 0.5 + 0.5 × level on each call. Example: alpha 0.5 at level 1
// becomes 0.525. Width moves one step toward 500 × level. Example: at level 0.2 the target is 100,
// so 98 becomes 99.
void MicTester::update_device_activity_rect(float level, ColorRect *rect) {
    const float target_alpha = 0.5F + 0.5F * level;
    const float alpha = rect->get_modulate().a;
    const Color colour = rect->get_color();
    rect->set_modulate(Color(colour.r, colour.g, colour.b, alpha + (target_alpha - alpha) * ALPHA_EASING));

    const Vector2 size = rect->get_size();
    const float target_width = FULL_LEVEL_WIDTH * level;
    float width = size.x;
    if (width < target_width) {
        width += WIDTH_STEP;
    } else if (width > target_width) {
        width -= level > 0.0F ? WIDTH_STEP : SILENT_WIDTH_STEP;
    }
    rect->set_size(Vector2(width, size.y), false);
}
