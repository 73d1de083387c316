/*
 * Runs one device's RtAudio stream and hands each RtAudio block to the device's data callback
 * through a mutex-guarded gate. open() configures one direction and leaves the stream stopped.
 * start() opens the gate before starting RtAudio, and stop() closes it before aborting;
 * control_mutex_ serialises these with close(). state_ moves from uninitialized to stopped,
 * through starting to started and through stopping back to stopped, and returns to uninitialized
 * on close. ma_device_get_state reads it without locks.
 */
#include "device_stream.hpp"

#include "rtaudio_backend.hpp"

#include <cstring>

namespace miniaudio_standin {

DeviceStream::DeviceStream(ma_device &device, std::unique_ptr<RtAudio> audio)
    : device_(device), audio_(std::move(audio)) {}

DeviceStream::~DeviceStream() {
    close();
}

ma_result DeviceStream::open(const StreamRequest &request, unsigned int &period_frames) {
    RtAudio::StreamParameters parameters;
    parameters.deviceId = request.rtaudio_index;
    parameters.nChannels = request.channels;
    const bool capture = request.direction == ma_device_type_capture;
    RtAudio::StreamOptions options;
    options.numberOfBuffers = request.periods;
    period_frames = request.period_frames;
    // The frame size is needed only to silence playback blocks; for capture it stays 0.
    if (!capture) {
        output_bytes_per_frame_ = ma_get_bytes_per_frame(request.format, request.channels);
    }
    pre_silence_output_ = request.pre_silence_output;
    try {
        // period_frames is passed by address, so RtAudio can write back the period it chose.
        audio_->openStream(capture ? nullptr : &parameters, capture ? &parameters : nullptr, request.rtaudio_format,
                           request.sample_rate, &period_frames, &DeviceStream::on_rtaudio_block, this, &options,
                           &ignore_stream_error);
    } catch (const RtAudioError &error) {
        // Usage and parameter errors are reported as a bad configuration; any other RtAudio error
        // is a failure to open the device.
        return error.getType() == RtAudioError::INVALID_USE || error.getType() == RtAudioError::INVALID_PARAMETER
                   ? MA_INVALID_DEVICE_CONFIG
                   : MA_FAILED_TO_OPEN_BACKEND_DEVICE;
    }
    // On any failure path state_ stays uninitialized, which start and stop then refuse.
    if (!audio_->isStreamOpen()) {
        return MA_FAILED_TO_OPEN_BACKEND_DEVICE;
    }
    state_ = ma_device_state_stopped;
    return MA_SUCCESS;
}

ma_result DeviceStream::start() {
    const std::scoped_lock control(control_mutex_);
    switch (state_.load()) {
        case ma_device_state_started:
            return MA_SUCCESS;
        case ma_device_state_stopped:
            break;
        default:
            return MA_DEVICE_NOT_INITIALIZED;
    }
    // The gate opens before startStream, so the first block RtAudio delivers already reaches the
    // callback.
    state_ = ma_device_state_starting;
    {
        const std::scoped_lock gate(gate_mutex_);
        gate_open_ = true;
    }
    bool running = false;
    try {
        audio_->startStream();
        running = audio_->isStreamRunning();
    } catch (const RtAudioError &) {
        running = false;
    }
    if (!running) {
        // The gate closes again and the state falls back to stopped, so a later start can be tried
        // again.
        close_gate();
        state_ = ma_device_state_stopped;
        return MA_FAILED_TO_START_BACKEND_DEVICE;
    }
    state_ = ma_device_state_started;
    return MA_SUCCESS;
}

ma_result DeviceStream::stop() {
    const std::scoped_lock control(control_mutex_);
    switch (state_.load()) {
        case ma_device_state_stopped:
            return MA_SUCCESS;
        case ma_device_state_started:
            break;
        default:
            return MA_DEVICE_NOT_INITIALIZED;
    }
    state_ = ma_device_state_stopping;
    // The gate first: from here on no callback reaches the caller, even while RtAudio's
    // thread finishes its block. abortStream drops queued audio instead of draining it.
    close_gate();
    ma_result result = MA_SUCCESS;
    try {
        if (audio_->isStreamRunning()) {
            audio_->abortStream();
        }
    } catch (const RtAudioError &) {
        result = MA_FAILED_TO_STOP_BACKEND_DEVICE;
    }
    // The state becomes stopped even if the abort threw, so a later start is still accepted.
    state_ = ma_device_state_stopped;
    return result;
}

void DeviceStream::close() {
    // stop() releases control_mutex_ before this function takes it again. After a failed open,
    // stop() returns at once and any stream RtAudio left open is still closed.
    stop();
    const std::scoped_lock control(control_mutex_);
    try {
        if (audio_->isStreamOpen()) {
            audio_->closeStream();
        }
    } catch (const RtAudioError &) {
        // Nothing left to do for a stream that will not close: the gate keeps it silent.
    }
    state_ = ma_device_state_uninitialized;
}

void DeviceStream::close_gate() {
    const std::scoped_lock gate(gate_mutex_);
    gate_open_ = false;
}

// Returning 0 tells RtAudio to keep the stream running.
int DeviceStream::on_rtaudio_block(void *output, void *input, unsigned int frames, double, RtAudioStreamStatus,
                                   void *self) {
    static_cast<DeviceStream *>(self)->deliver(output, input, frames);
    return 0;
}

void DeviceStream::deliver(void *output, const void *input, unsigned int frames) {
    // Because the mutex is held across the user callback, close_gate waits for a running callback
    // to finish.
    const std::scoped_lock gate(gate_mutex_);
    // A closed gate still owes RtAudio a block: silence rather than whatever its buffer held.
    if (output != nullptr && (pre_silence_output_ || !gate_open_)) {
        // For example, s16 stereo is 2*2 = 4 bytes per frame, so a 480-frame block clears 1920
        // bytes. Capture streams get a null output and skip this.
        std::memset(output, 0, output_bytes_per_frame_ * frames);
    }
    if (gate_open_) {
        device_.onData(&device_, output, input, frames);
    }
}

} // namespace miniaudio_standin
