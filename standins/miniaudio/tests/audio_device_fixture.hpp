/*
 * Test helper, used alongside ::testing::Test: start_audio launches a private PulseAudio server
 * with the given null sinks and then opens a context on the default back-ends, and stop_audio
 * releases both in reverse order. Tests call start_audio under ASSERT_NO_FATAL_FAILURE and
 * stop_audio from TearDown. find_device enumerates afresh on each call. voice_config builds the
 * device settings shared by the stream tests.
 */
#pragma once

#include "pulse_audio_server.hpp"

#include <miniaudio.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace miniaudio_test {

// A private sound server and a context on it, for one test.
class AudioDeviceFixture {
protected:
    // The server must be running before ma_context_init, because the default back-ends choose
    // PulseAudio only while its server answers. FAIL and ASSERT leave only this function, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void start_audio(std::vector<NullSink> sinks = {ci_sink}) {
        try {
            server_.emplace(std::move(sinks));
        } catch (const std::exception &error) {
            FAIL() << error.what();
        }
        ASSERT_EQ(ma_context_init(nullptr, 0, nullptr, &context_), MA_SUCCESS);
        // The flag lets stop_audio skip the uninit when start_audio failed before the context
        // existed.
        context_ready_ = true;
    }

    void stop_audio() {
        if (context_ready_) {
            // The context is released while its server still runs; the server is reset only
            // afterwards.
            ma_context_uninit(&context_);
            context_ready_ = false;
        }
        server_.reset();
    }

    // The enumerated device of that direction and name; none when the context does not list it.
    std::optional<ma_device_info> find_device(ma_device_type direction, const std::string &name) {
        ma_device_info *playback = nullptr;
        ma_device_info *capture = nullptr;
        ma_uint32 playback_count = 0;
        ma_uint32 capture_count = 0;
        // A failed enumeration is treated the same as the device not being listed.
        if (ma_context_get_devices(&context_, &playback, &playback_count, &capture, &capture_count) != MA_SUCCESS) {
            return std::nullopt;
        }
        const bool is_capture = direction == ma_device_type_capture;
        ma_device_info *infos = is_capture ? capture : playback;
        const ma_uint32 count = is_capture ? capture_count : playback_count;
        for (ma_uint32 index = 0; index < count; ++index) {
            if (name == infos[index].name) {
                // A copy is returned, because the arrays belong to the context and are refilled by
                // its next enumeration.
                return infos[index];
            }
        }
        return std::nullopt;
    }

    std::optional<PulseAudioServer> server_;
    ma_context context_{};
    bool context_ready_ = false;
};

// The voice format: s16, mono, 48 kHz, 960-frame periods.
inline ma_device_config voice_config(ma_device_type direction, const ma_device_id *id, ma_device_data_proc callback,
                                     void *user_data) {
    ma_device_config config = ma_device_config_init(direction);
    // Only the side of the given direction is filled. Any direction other than capture fills the
    // playback side.
    ma_device_config_stream &side = direction == ma_device_type_capture ? config.capture : config.playback;
    side.pDeviceID = id;
    side.format = ma_format_s16;
    side.channels = 1;
    config.sampleRate = 48000;
    // 960 frames at 48000 Hz is 20 ms per period.
    config.periodSizeInFrames = 960;
    config.dataCallback = callback;
    config.pUserData = user_data;
    return config;
}

} // namespace miniaudio_test
