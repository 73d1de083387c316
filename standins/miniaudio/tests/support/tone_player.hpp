#pragma once

#include "pulse_audio_server.hpp"

#include <miniaudio.h>

#include <atomic>
#include <cstdint>

namespace miniaudio_test {

// Plays a steady sine tone into a null sink (48 kHz mono s16), on an audio context of its own,
// so a test can feed a known sound to whoever records from the sink's monitor.
class TonePlayer {
public:
    TonePlayer(const NullSink &sink, double frequency, double amplitude);
    ~TonePlayer();

    TonePlayer(const TonePlayer &) = delete;
    TonePlayer &operator=(const TonePlayer &) = delete;
    TonePlayer(TonePlayer &&) = delete;
    TonePlayer &operator=(TonePlayer &&) = delete;

    // False when the sink is not listed or cannot be opened.
    bool start();
    // Samples handed to the sink so far.
    std::uint64_t played_count() const { return played_.load(); }

private:
    static void on_data(ma_device *player, void *output, const void *input, ma_uint32 frame_count);

    ma_context context_{};
    bool context_ready_ = false;
    ma_device_id sink_id_{};
    bool found_ = false;
    ma_waveform waveform_{}; // the playback thread's alone once the device runs
    bool waveform_ready_ = false;
    ma_device device_{};
    bool device_ready_ = false;
    std::atomic<std::uint64_t> played_{0};
};

} // namespace miniaudio_test
