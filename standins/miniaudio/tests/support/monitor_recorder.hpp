#pragma once

#include "pulse_audio_server.hpp"

#include <miniaudio.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace miniaudio_test {

// Records what reaches a null sink, from its monitor, on an audio context of its own
// (48 kHz mono s16), so a test hears what a client played.
class MonitorRecorder {
public:
    explicit MonitorRecorder(const NullSink &sink);
    ~MonitorRecorder();

    MonitorRecorder(const MonitorRecorder &) = delete;
    MonitorRecorder &operator=(const MonitorRecorder &) = delete;
    MonitorRecorder(MonitorRecorder &&) = delete;
    MonitorRecorder &operator=(MonitorRecorder &&) = delete;

    // False when the monitor is not listed or cannot be opened.
    bool start();

    // Drops what was recorded so far.
    void restart_recording();
    // The last `count` samples recorded, or all of them when fewer.
    std::vector<std::int16_t> latest(std::size_t count) const;
    std::size_t recorded_count() const;

private:
    static void on_data(ma_device *recorder, void *output, const void *input, ma_uint32 frame_count);

    ma_context context_{};
    bool context_ready_ = false;
    ma_device_id monitor_id_{};
    bool found_ = false;
    ma_device device_{};
    bool device_ready_ = false;
    mutable std::mutex mutex_;
    std::vector<std::int16_t> samples_;
};

} // namespace miniaudio_test
