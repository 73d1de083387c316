#include "voice_chat_fixture.h"

#include <monitor_recorder.hpp>
#include <tone_analysis.hpp>

#include <cstdint>
#include <vector>

namespace {

using miniaudio_test::MonitorRecorder;
using voice_chat_test::ci_sink;
using voice_chat_test::VoiceChatTest;

constexpr std::size_t HALF_A_SECOND = 24000;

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
        ASSERT_TRUE(miniaudio_test::wait_until([&] { return recorder.recorded_count() >= 2 * HALF_A_SECOND; }));
        const std::vector<std::int16_t> tail = recorder.latest(HALF_A_SECOND);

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
