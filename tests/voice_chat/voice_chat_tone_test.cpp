#include "voice_chat_fixture.h"

#include <bounded_wait.hpp>
#include <tone_analysis.hpp>

#include <miniaudio.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <span>
#include <vector>

namespace {

using voice_chat_test::ci_sink;
using voice_chat_test::VoiceChatTest;

constexpr std::size_t HALF_A_SECOND = 24000;

// Records what reaches a null sink, from its monitor, on a context of its own.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const miniaudio_test::NullSink &sink) {
        if (ma_context_init(nullptr, 0, nullptr, &context) != MA_SUCCESS) {
            return;
        }
        context_ready = true;
        ma_device_info *capture = nullptr;
        ma_uint32 capture_count = 0;
        if (ma_context_get_devices(&context, nullptr, nullptr, &capture, &capture_count) != MA_SUCCESS) {
            return;
        }
        for (ma_uint32 i = 0; i < capture_count; ++i) {
            if (sink.capture_device_name() == capture[i].name) {
                monitor_id = capture[i].id;
                found = true;
            }
        }
    }
    ~MonitorRecorder() {
        if (device_ready) {
            ma_device_uninit(&device);
        }
        if (context_ready) {
            ma_context_uninit(&context);
        }
    }
    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;

    bool start() {
        if (!found) {
            return false;
        }
        ma_device_config config = ma_device_config_init(ma_device_type_capture);
        config.capture.pDeviceID = &monitor_id;
        config.capture.format = ma_format_s16;
        config.capture.channels = 1;
        config.sampleRate = 48000;
        config.periodSizeInFrames = 960;
        config.dataCallback = &MonitorRecorder::on_data;
        config.pUserData = this;
        if (ma_device_init(&context, &config, &device) != MA_SUCCESS) {
            return false;
        }
        device_ready = true;
        return ma_device_start(&device) == MA_SUCCESS;
    }

    // Drops what was recorded so far.
    void restart_recording() {
        const std::scoped_lock lock(mutex);
        samples.clear();
    }

    [[nodiscard]] std::vector<std::int16_t> recorded() const {
        const std::scoped_lock lock(mutex);
        return samples;
    }

private:
    static void on_data(ma_device *recorder, void * /*output*/, const void *input, ma_uint32 frame_count) {
        auto *self = static_cast<MonitorRecorder *>(recorder->pUserData);
        const auto *block = static_cast<const std::int16_t *>(input);
        const std::scoped_lock lock(self->mutex);
        self->samples.insert(self->samples.end(), block, block + frame_count);
    }

    ma_context context{};
    bool context_ready = false;
    ma_device_id monitor_id{};
    bool found = false;
    ma_device device{};
    bool device_ready = false;
    mutable std::mutex mutex;
    std::vector<std::int16_t> samples;
};

// The tone goes through the capture path, so the mode decides whether it reaches the mix.
TEST_F(VoiceChatTest, TheTestToneReachesThePlaybackMixOnlyWhenTheModeLoopsItBack) {
    struct Case {
        AudioProcessManager::AudioProcessMode mode;
        bool heard;
    };
    const Case cases[] = {
        {AudioProcessManager::PLAYBACK_LOCAL, true},
        {AudioProcessManager::RECORD_LOCAL, true},
        {AudioProcessManager::IDLE, false},
    };

    MonitorRecorder recorder(ci_sink);
    ASSERT_TRUE(recorder.start());
    ASSERT_TRUE(voice_chat->start_playback_device(playback_index(ci_sink)));

    for (const Case &test_case : cases) {
        SCOPED_TRACE(static_cast<int>(test_case.mode));
        voice_chat->set_is_using_wave_form(false);
        voice_chat->clear();
        voice_chat->set_audio_process_mode(test_case.mode);
        voice_chat->set_is_using_wave_form(true);
        recorder.restart_recording();

        // Half a second of the sink's output, once the tone has had time to arrive.
        ASSERT_TRUE(miniaudio_test::wait_until([&] { return recorder.recorded().size() >= 2 * HALF_A_SECOND; }));
        const std::vector<std::int16_t> all = recorder.recorded();
        const std::span<const std::int16_t> tail(all.data() + all.size() - HALF_A_SECOND, HALF_A_SECOND);

        if (test_case.heard) {
            // 0.2 of full scale, one voice, unit gains.
            EXPECT_NEAR(miniaudio_test::peak_of(tail), 6553, 400);
            const auto frequency = miniaudio_test::zero_crossing_frequency(tail, 48000.0);
            ASSERT_TRUE(frequency.has_value());
            EXPECT_NEAR(*frequency, VoiceChat::TEST_TONE_FREQUENCY, 2.0);
        } else {
            EXPECT_EQ(miniaudio_test::peak_of(tail), 0);
        }
    }
}

} // namespace
