/*
 * Tests of opening, running, stopping and refusing devices on a private PulseAudio server, in the
 * voice format (s16, mono, 48 kHz, 960 frames). CallbackProbe records, from the device thread,
 * what each data callback receives. The parameterised suites run it for both directions, opened by
 * id or by default, and ended by stop or by uninit. TonePlayer and Recorder carry a sine wave from
 * a sink to its monitor, and the result is measured with the tone analysis helpers.
 * RefusedDeviceTest lists configurations that ma_device_init must reject, each leaving the device
 * uninitialised.
 */
#include "audio_device_fixture.hpp"
#include "tone_analysis.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace {

using miniaudio_test::AudioDeviceFixture;
using miniaudio_test::ci_sink;
using miniaudio_test::NullSink;
using miniaudio_test::second_ci_sink;
using miniaudio_test::voice_config;
using miniaudio_test::wait_until;

// voice_config asks for this period size, and every callback is expected to receive exactly this
// many frames.
constexpr ma_uint32 voice_period = 960;

// Records what the device thread hands to the data callback.
struct CallbackProbe {
    // Runs on the device thread. pUserData must point to a CallbackProbe that outlives the device.
    static void on_data(ma_device *device, void *output, const void *input, ma_uint32 frames) {
        auto &probe = *static_cast<CallbackProbe *>(device->pUserData);
        probe.inside = true;
        const bool capture = device->type == ma_device_type_capture;
        // Capture must get input and no output; playback must get output and no input.
        if ((capture && (input == nullptr || output != nullptr)) ||
            (!capture && (output == nullptr || input != nullptr))) {
            probe.wrong_buffers = true;
        }
        if (frames != voice_period) {
            probe.other_frame_counts.fetch_add(1);
        }
        // Only playback gets an output buffer. It is read as mono s16, matching voice_config, and
        // must arrive zeroed in every block.
        if (output != nullptr) {
            auto *samples = static_cast<int16_t *>(output);
            if (std::any_of(samples, samples + frames, [](int16_t sample) { return sample != 0; })) {
                probe.unsilenced_output = true;
            }
            // Leave noise behind: the next block must arrive silenced again.
            std::fill(samples, samples + frames, int16_t{0x1234});
        }
        // linger stretches the callback while inside stays true. This lets the stop tests see
        // whether a stop call returned while a callback was still running.
        std::this_thread::sleep_for(probe.linger);
        // The count is raised at the very end, so it covers only callbacks that have finished.
        probe.calls.fetch_add(1);
        probe.inside = false;
    }

    // This field is not atomic: the test thread writes it before the start, and the device thread
    // only reads it after.
    std::chrono::milliseconds linger{0}; // set before the device starts
    std::atomic<int> calls{0};
    std::atomic<int> other_frame_counts{0};
    std::atomic<bool> wrong_buffers{false};
    std::atomic<bool> unsilenced_output{false};
    std::atomic<bool> inside{false};
};

const char *direction_name(ma_device_type direction) {
    return direction == ma_device_type_capture ? "capture" : "playback";
}

std::string device_name_of(ma_device_type direction, const NullSink &sink) {
    return direction == ma_device_type_capture ? sink.capture_device_name() : sink.playback_device_name();
}

class DeviceStreamTest : public ::testing::Test, protected AudioDeviceFixture {
protected:
    void TearDown() override { stop_audio(); }

    // When the device is not listed, this records a non-fatal failure and returns a zero id, so
    // the open that follows fails visibly.
    ma_device_id id_of(ma_device_type direction, const NullSink &sink) {
        const std::optional<ma_device_info> info = find_device(direction, device_name_of(direction, sink));
        EXPECT_TRUE(info.has_value()) << device_name_of(direction, sink) << " is not listed";
        return info ? info->id : ma_device_id{};
    }
};

// --- Callbacks of the voice format -------------------------------------------------------

struct Opening {
    ma_device_type direction;
    bool by_id; // false: the default device (no id)
};

void PrintTo(const Opening &opening, std::ostream *out) {
    *out << direction_name(opening.direction) << (opening.by_id ? " by id" : " by default");
}

class VoiceFormatCallbackTest : public DeviceStreamTest, public ::testing::WithParamInterface<Opening> {};

TEST_P(VoiceFormatCallbackTest, DeliversPeriodsOfTheVoiceFrame) {
    ASSERT_NO_FATAL_FAILURE(start_audio());
    const ma_device_type direction = GetParam().direction;
    const ma_device_id id = id_of(direction, ci_sink);
    CallbackProbe probe;
    const ma_device_config config =
        voice_config(direction, GetParam().by_id ? &id : nullptr, &CallbackProbe::on_data, &probe);
    ma_device device;

    ASSERT_EQ(ma_device_init(&context_, &config, &device), MA_SUCCESS);
    // The side of the device that matches the direction under test.
    const ma_device_stream &side = direction == ma_device_type_capture ? device.capture : device.playback;
    EXPECT_STREQ(side.name, device_name_of(direction, ci_sink).c_str());
    // Even when opened by default, the device must report the id of ci_sink's device, which the
    // server lists as its default.
    EXPECT_TRUE(ma_device_id_equal(&side.id, &id));
    EXPECT_EQ(side.format, ma_format_s16);
    EXPECT_EQ(side.channels, 1u);
    EXPECT_EQ(side.internalPeriodSizeInFrames, voice_period);
    EXPECT_EQ(device.sampleRate, 48000u);
    EXPECT_EQ(device.pUserData, &probe);
    // A freshly initialised device is stopped, not started.
    EXPECT_EQ(ma_device_get_state(&device), ma_device_state_stopped);

    ASSERT_EQ(ma_device_start(&device), MA_SUCCESS);
    EXPECT_TRUE(ma_device_is_started(&device));
    // Ten callbacks take about 200 ms at 20 ms per period.
    EXPECT_TRUE(wait_until([&] { return probe.calls >= 10; })) << probe.calls << " callbacks";
    // The device is stopped and uninitialised before the probe flags are read, so no callback is
    // still writing them.
    EXPECT_EQ(ma_device_stop(&device), MA_SUCCESS);
    ma_device_uninit(&device);

    EXPECT_FALSE(probe.wrong_buffers);
    EXPECT_EQ(probe.other_frame_counts, 0);
    EXPECT_FALSE(probe.unsilenced_output);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, VoiceFormatCallbackTest,
    ::testing::Values(Opening{ma_device_type_capture, true}, Opening{ma_device_type_capture, false},
                      Opening{ma_device_type_playback, true}, Opening{ma_device_type_playback, false}),
    [](const auto &named) {
        // Instance names such as capture_by_id or playback_default.
        return std::string(direction_name(named.param.direction)) + (named.param.by_id ? "_by_id" : "_default");
    });

// --- Stopping: no callback after the call returns -----------------------------------------

enum class Ending { stop, uninit };

struct StopCase {
    ma_device_type direction;
    Ending ending;
};

void PrintTo(const StopCase &stop, std::ostream *out) {
    *out << direction_name(stop.direction) << (stop.ending == Ending::stop ? " stop" : " uninit");
}

class StopGuaranteeTest : public DeviceStreamTest, public ::testing::WithParamInterface<StopCase> {};

// Both stop and uninit must wait for a running callback to finish before they return.
TEST_P(StopGuaranteeTest, NoCallbackRunsOnceTheCallReturns) {
    ASSERT_NO_FATAL_FAILURE(start_audio());
    CallbackProbe probe;
    // A callback that takes a while makes it likely that one runs when the stop comes.
    probe.linger = std::chrono::milliseconds{8};
    const ma_device_config config = voice_config(GetParam().direction, nullptr, &CallbackProbe::on_data, &probe);
    ma_device device;
    ASSERT_EQ(ma_device_init(&context_, &config, &device), MA_SUCCESS);
    ASSERT_EQ(ma_device_start(&device), MA_SUCCESS);
    ASSERT_TRUE(wait_until([&] { return probe.calls >= 3; }));

    if (GetParam().ending == Ending::stop) {
        EXPECT_EQ(ma_device_stop(&device), MA_SUCCESS);
        EXPECT_EQ(ma_device_get_state(&device), ma_device_state_stopped);
    } else {
        ma_device_uninit(&device);
        EXPECT_EQ(ma_device_get_state(&device), ma_device_state_uninitialized);
    }
    // If this were true, the call would have returned while a callback was still running.
    EXPECT_FALSE(probe.inside);
    const int calls_when_ended = probe.calls;
    // Several periods' worth of time for a stray callback to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds{200});
    // 200 ms covers about ten 20 ms periods with no new callback.
    EXPECT_EQ(probe.calls, calls_when_ended);

    if (GetParam().ending == Ending::stop) {
        // A stopped device must resume its callbacks when started again. After uninit there is
        // nothing to restart.
        ASSERT_EQ(ma_device_start(&device), MA_SUCCESS);
        EXPECT_TRUE(wait_until([&] { return probe.calls >= calls_when_ended + 3; })) << "no callbacks after a restart";
        ma_device_uninit(&device);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, StopGuaranteeTest,
                         ::testing::Values(StopCase{ma_device_type_capture, Ending::stop},
                                           StopCase{ma_device_type_capture, Ending::uninit},
                                           StopCase{ma_device_type_playback, Ending::stop},
                                           StopCase{ma_device_type_playback, Ending::uninit}),
                         [](const auto &named) {
                             return std::string(direction_name(named.param.direction)) +
                                    (named.param.ending == Ending::stop ? "_stop" : "_uninit");
                         });

// Stopping a device that was never started, starting twice, stopping twice and uninitialising
// twice must all succeed or simply return.
TEST_F(DeviceStreamTest, StartingAndStoppingTwiceIsHarmless) {
    ASSERT_NO_FATAL_FAILURE(start_audio());
    CallbackProbe probe;
    const ma_device_config config = voice_config(ma_device_type_playback, nullptr, &CallbackProbe::on_data, &probe);
    ma_device device;
    ASSERT_EQ(ma_device_init(&context_, &config, &device), MA_SUCCESS);

    EXPECT_EQ(ma_device_stop(&device), MA_SUCCESS);
    EXPECT_EQ(ma_device_start(&device), MA_SUCCESS);
    EXPECT_EQ(ma_device_start(&device), MA_SUCCESS);
    EXPECT_TRUE(wait_until([&] { return probe.calls >= 2; }));
    EXPECT_EQ(ma_device_stop(&device), MA_SUCCESS);
    EXPECT_EQ(ma_device_stop(&device), MA_SUCCESS);
    ma_device_uninit(&device);
    // The second uninit meets a device that is already uninitialised and must do nothing.
    ma_device_uninit(&device);
}

// --- Sound through the server ---------------------------------------------------------------

// Plays a sine tone in the voice format.
struct TonePlayer {
    // An amplitude of 0.5 in s16 gives a peak of lround(0.5 × 32767) = 16384, the value the loop
    // test expects to hear back.
    explicit TonePlayer(double frequency) {
        const ma_waveform_config config =
            ma_waveform_config_init(ma_format_s16, 1, 48000, ma_waveform_type_sine, 0.5, frequency);
        EXPECT_EQ(ma_waveform_init(&config, &waveform), MA_SUCCESS);
    }

    static void on_data(ma_device *device, void *output, const void *, ma_uint32 frames) {
        auto &player = *static_cast<TonePlayer *>(device->pUserData);
        // Writes the sine straight into the device's output buffer; the format and channel count
        // match voice_config.
        ma_waveform_read_pcm_frames(&player.waveform, output, frames, nullptr);
        player.periods.fetch_add(1);
    }

    ma_waveform waveform{}; // used by the playback thread only once the device runs
    std::atomic<int> periods{0};
};

// Keeps what a capture device records, from the first sound on.
class Recorder {
public:
    // Runs on the capture thread while the test thread polls the accessors, so every access to the
    // members takes mutex_.
    static void on_data(ma_device *device, void *, const void *input, ma_uint32 frames) {
        auto &recorder = *static_cast<Recorder *>(device->pUserData);
        const std::span<const int16_t> block(static_cast<const int16_t *>(input), frames);
        const std::scoped_lock lock(recorder.mutex_);
        recorder.blocks_ += 1;
        // Silence before the first nonzero sample is dropped. From the first sound on, every
        // sample is kept, zeros included.
        if (recorder.samples_.empty()) {
            const auto sound = std::find_if(block.begin(), block.end(), [](int16_t sample) { return sample != 0; });
            recorder.samples_.insert(recorder.samples_.end(), sound, block.end());
        } else {
            recorder.samples_.insert(recorder.samples_.end(), block.begin(), block.end());
        }
    }

    std::size_t sound_samples() const {
        const std::scoped_lock lock(mutex_);
        return samples_.size();
    }
    int blocks() const {
        const std::scoped_lock lock(mutex_);
        return blocks_;
    }
    // Returns a copy taken under the lock, so later callbacks do not change the test's view.
    std::vector<int16_t> samples() const {
        const std::scoped_lock lock(mutex_);
        return samples_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int16_t> samples_;
    int blocks_ = 0;
};

class SoundLoopTest : public DeviceStreamTest {
protected:
    // ASSERT failures leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void open_and_start(ma_device_type direction, const NullSink &sink, ma_device_data_proc callback, void *user,
                        ma_device &device) {
        const ma_device_id id = id_of(direction, sink);
        const ma_device_config config = voice_config(direction, &id, callback, user);
        ASSERT_EQ(ma_device_init(&context_, &config, &device), MA_SUCCESS) << device_name_of(direction, sink);
        ASSERT_EQ(ma_device_start(&device), MA_SUCCESS) << device_name_of(direction, sink);
    }
};

TEST_F(SoundLoopTest, AToneIntoTheSinkComesBackFromItsMonitor) {
    ASSERT_NO_FATAL_FAILURE(start_audio());
    TonePlayer player(440.0);
    Recorder recorder;
    ma_device speaker;
    ma_device microphone;
    // The monitor is started before the speaker, so it is already recording when the tone begins.
    ASSERT_NO_FATAL_FAILURE(open_and_start(ma_device_type_capture, ci_sink, &Recorder::on_data, &recorder, microphone));
    ASSERT_NO_FATAL_FAILURE(open_and_start(ma_device_type_playback, ci_sink, &TonePlayer::on_data, &player, speaker));

    // 48000 samples is one second of sound at 48 kHz. It also guarantees the 24000-sample subspan
    // below is in range.
    const bool recorded = wait_until([&] { return recorder.sound_samples() >= 48000; });
    // Both devices are closed before the analysis, so the recording no longer grows.
    ma_device_uninit(&speaker);
    ma_device_uninit(&microphone);

    ASSERT_TRUE(recorded) << recorder.sound_samples() << " samples of sound";
    // The last half second: well inside the tone, away from its start.
    const std::vector<int16_t> samples = recorder.samples();
    const std::span<const int16_t> steady = std::span(samples).subspan(samples.size() - 24000);
    const std::optional<double> frequency = miniaudio_test::zero_crossing_frequency(steady, 48000.0);
    ASSERT_TRUE(frequency.has_value());
    EXPECT_NEAR(*frequency, 440.0, 1.0);
    // 16384 is the tone's full peak; 200 allows for small changes on the way through the server.
    EXPECT_NEAR(miniaudio_test::peak_of(steady), 16384, 200);
}

// Two sinks keep two players apart: each monitor hears only what is played into its sink.
TEST_F(SoundLoopTest, ASecondSinkIsNotHeardOnTheFirstSinksMonitor) {
    ASSERT_NO_FATAL_FAILURE(start_audio({ci_sink, second_ci_sink}));
    TonePlayer player(440.0);
    Recorder first_monitor;
    Recorder second_monitor;
    ma_device speaker;
    ma_device first_microphone;
    ma_device second_microphone;
    ASSERT_NO_FATAL_FAILURE(
        open_and_start(ma_device_type_capture, ci_sink, &Recorder::on_data, &first_monitor, first_microphone));
    ASSERT_NO_FATAL_FAILURE(
        open_and_start(ma_device_type_capture, second_ci_sink, &Recorder::on_data, &second_monitor, second_microphone));
    ASSERT_NO_FATAL_FAILURE(
        open_and_start(ma_device_type_playback, second_ci_sink, &TonePlayer::on_data, &player, speaker));

    // Half a second of sound on the second sink's monitor.
    const bool heard = wait_until([&] { return second_monitor.sound_samples() >= 24000; });
    const int first_blocks_then = first_monitor.blocks();
    // Ten more blocks, about 200 ms, show the first monitor was running while the tone played. Its
    // empty recording therefore means silence, not a stopped stream.
    const bool first_kept_recording = wait_until([&] { return first_monitor.blocks() >= first_blocks_then + 10; });
    ma_device_uninit(&speaker);
    ma_device_uninit(&second_microphone);
    ma_device_uninit(&first_microphone);

    EXPECT_TRUE(heard) << "the tone did not reach its own sink's monitor";
    EXPECT_TRUE(first_kept_recording);
    // The Recorder keeps nothing before the first nonzero sample, so zero samples means this
    // monitor received only silence.
    EXPECT_EQ(first_monitor.sound_samples(), 0u) << "the first sink's monitor heard the second sink";
}

// --- Devices that cannot be opened ----------------------------------------------------------

struct RefusedDevice {
    // Used as the test instance name.
    const char *name;
    ma_device_type direction;
    // Can differ from direction, to open a device with an id of the other direction.
    ma_device_type id_direction;
    const char *id_name; // null: the default device
    ma_format format;
    bool with_callback;
    ma_result expected;
};

void PrintTo(const RefusedDevice &refused, std::ostream *out) {
    *out << refused.name;
}

class RefusedDeviceTest : public DeviceStreamTest, public ::testing::WithParamInterface<RefusedDevice> {};

TEST_P(RefusedDeviceTest, LeavesTheDeviceUninitialised) {
    ASSERT_NO_FATAL_FAILURE(start_audio());
    const RefusedDevice &refused = GetParam();
    // The id is zeroed, and its name is filled only when the case gives one.
    ma_device_id id{};
    id.type = refused.id_direction;
    if (refused.id_name != nullptr) {
        std::strncpy(id.name, refused.id_name, MA_MAX_DEVICE_NAME_LENGTH);
    }
    CallbackProbe probe;
    ma_device_config config = voice_config(refused.direction, refused.id_name != nullptr ? &id : nullptr,
                                           refused.with_callback ? &CallbackProbe::on_data : nullptr, &probe);
    // Both sides are overridden, so the format applies to whichever side voice_config filled.
    config.capture.format = refused.format;
    config.playback.format = refused.format;
    ma_device device;

    EXPECT_EQ(ma_device_init(&context_, &config, &device), refused.expected);
    // A refused init leaves no back-end object behind.
    EXPECT_EQ(device.pBackend, nullptr);
    EXPECT_EQ(ma_device_get_state(&device), ma_device_state_uninitialized);
    EXPECT_EQ(ma_device_start(&device), MA_DEVICE_NOT_INITIALIZED);
    ma_device_uninit(&device);
    // A refused device must never have run the callback.
    EXPECT_EQ(probe.calls, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, RefusedDeviceTest,
    ::testing::Values(RefusedDevice{"unknown_capture_name", ma_device_type_capture, ma_device_type_capture,
                                    "No_Such_Microphone", ma_format_s16, true, MA_NO_DEVICE},
                      RefusedDevice{"unknown_playback_name", ma_device_type_playback, ma_device_type_playback,
                                    "No_Such_Speaker", ma_format_s16, true, MA_NO_DEVICE},
                      RefusedDevice{"playback_id_for_capture", ma_device_type_capture, ma_device_type_playback,
                                    "CI_Null_Sink", ma_format_s16, true, MA_NO_DEVICE},
                      RefusedDevice{"monitor_name_as_playback_id", ma_device_type_playback, ma_device_type_playback,
                                    "Monitor of CI_Null_Sink", ma_format_s16, true, MA_NO_DEVICE},
                      RefusedDevice{"unsigned_8_bit", ma_device_type_playback, ma_device_type_playback, nullptr,
                                    ma_format_u8, true, MA_FORMAT_NOT_SUPPORTED},
                      RefusedDevice{"duplex", ma_device_type_duplex, ma_device_type_duplex, nullptr, ma_format_s16,
                                    true, MA_DEVICE_TYPE_NOT_SUPPORTED},
                      RefusedDevice{"no_data_callback", ma_device_type_capture, ma_device_type_capture, nullptr,
                                    ma_format_s16, false, MA_INVALID_ARGS}),
    [](const auto &named) { return std::string(named.param.name); });

} // namespace
