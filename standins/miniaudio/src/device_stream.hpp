#pragma once

#include <miniaudio.h>

#include <RtAudio.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>

namespace miniaudio_standin {

// What RtAudio needs to open one direction of one device.
struct StreamRequest {
    ma_device_type direction = ma_device_type_playback;
    unsigned int rtaudio_index = 0;
    ma_format format = ma_format_s16;
    RtAudioFormat rtaudio_format = RTAUDIO_SINT16;
    unsigned int channels = 1;
    unsigned int sample_rate = 48000;
    unsigned int period_frames = 480;
    unsigned int periods = 0;
    bool pre_silence_output = true;
};

// The RtAudio stream of one open device, on an RtAudio object of its own. The data callback
// runs behind a gate: stop() closes the gate and waits for a running callback to finish, so
// once stop() or close() returns no callback runs, whatever RtAudio's thread still does.
class DeviceStream {
public:
    DeviceStream(ma_device &device, std::unique_ptr<RtAudio> audio);
    ~DeviceStream();

    DeviceStream(const DeviceStream &) = delete;
    DeviceStream &operator=(const DeviceStream &) = delete;
    DeviceStream(DeviceStream &&) = delete;
    DeviceStream &operator=(DeviceStream &&) = delete;

    // Opens the stream stopped; `period_frames` receives the period RtAudio settled on.
    ma_result open(const StreamRequest &request, unsigned int &period_frames);
    ma_result start();
    ma_result stop();
    ma_device_state state() const { return state_.load(); }

private:
    static int on_rtaudio_block(void *output, void *input, unsigned int frames, double stream_time,
                                RtAudioStreamStatus status, void *self);
    void deliver(void *output, const void *input, unsigned int frames);
    void close_gate();
    void close();

    ma_device &device_;
    std::unique_ptr<RtAudio> audio_;
    std::size_t output_bytes_per_frame_ = 0; // playback only
    bool pre_silence_output_ = true;
    std::mutex control_mutex_; // start, stop and close, one at a time
    std::mutex gate_mutex_;    // held while the data callback runs
    bool gate_open_ = false;   // guarded by gate_mutex_
    std::atomic<ma_device_state> state_{ma_device_state_uninitialized};
};

} // namespace miniaudio_standin
