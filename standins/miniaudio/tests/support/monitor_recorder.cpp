/*
 * Records the monitor of a null sink through the audio library. The constructor opens a context
 * and finds the capture device whose name matches the sink's monitor. start opens a 48 kHz mono
 * s16 capture device on that device, and the device's callback appends each block to a vector. The
 * callback runs on the device's thread while tests call latest, recorded_count and
 * restart_recording, so every access to the samples holds the mutex. A failed context or lookup
 * only shows when start answers false.
 */
#include "monitor_recorder.hpp"

#include <algorithm>
#include <cstddef>

namespace miniaudio_test {

MonitorRecorder::MonitorRecorder(const NullSink &sink) {
    if (ma_context_init(nullptr, 0, nullptr, &context_) != MA_SUCCESS) {
        return;
    }
    // Set right after success, so the destructor uninitialises only a context that exists.
    context_ready_ = true;
    ma_device_info *capture = nullptr;
    ma_uint32 capture_count = 0;
    if (ma_context_get_devices(&context_, nullptr, nullptr, &capture, &capture_count) != MA_SUCCESS) {
        return;
    }
    // Every entry is compared, so when names repeat the last match wins.
    for (ma_uint32 index = 0; index < capture_count; ++index) {
        if (sink.capture_device_name() == capture[index].name) {
            monitor_id_ = capture[index].id;
            found_ = true;
        }
    }
}

MonitorRecorder::~MonitorRecorder() {
    // The device is released before the context it was opened on.
    if (device_ready_) {
        ma_device_uninit(&device_);
    }
    if (context_ready_) {
        ma_context_uninit(&context_);
    }
}

bool MonitorRecorder::start() {
    if (!found_) {
        return false;
    }
    ma_device_config config = ma_device_config_init(ma_device_type_capture);
    // Points into this object; moves are deleted, which keeps this pointer and pUserData valid
    // while the device runs.
    config.capture.pDeviceID = &monitor_id_;
    config.capture.format = ma_format_s16;
    config.capture.channels = 1;
    config.sampleRate = 48000;
    // 960 frames at 48000 Hz is 20 ms per callback.
    config.periodSizeInFrames = 960;
    config.dataCallback = &MonitorRecorder::on_data;
    config.pUserData = this;
    if (ma_device_init(&context_, &config, &device_) != MA_SUCCESS) {
        return false;
    }
    // Set before starting, so a device that fails to start is still uninitialised by the
    // destructor.
    device_ready_ = true;
    return ma_device_start(&device_) == MA_SUCCESS;
}

void MonitorRecorder::restart_recording() {
    const std::scoped_lock lock(mutex_);
    samples_.clear();
}

std::vector<std::int16_t> MonitorRecorder::latest(std::size_t count) const {
    const std::scoped_lock lock(mutex_);
    const std::size_t taken = std::min(count, samples_.size());
    // Example: with 1000 samples recorded and count 400, the last 400 are copied; with count 2000,
    // all 1000 are copied.
    return {samples_.end() - static_cast<std::ptrdiff_t>(taken), samples_.end()};
}

std::size_t MonitorRecorder::recorded_count() const {
    const std::scoped_lock lock(mutex_);
    return samples_.size();
}

void MonitorRecorder::on_data(ma_device *recorder, void * /*output*/, const void *input, ma_uint32 frame_count) {
    auto *self = static_cast<MonitorRecorder *>(recorder->pUserData);
    const auto *block = static_cast<const std::int16_t *>(input);
    const std::scoped_lock lock(self->mutex_);
    // The format is mono, so frame_count frames are frame_count samples.
    self->samples_.insert(self->samples_.end(), block, block + frame_count);
}

} // namespace miniaudio_test
