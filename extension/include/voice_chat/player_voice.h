#pragma once

#include <opus.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// One player's voice as heard here (a peer, or the local loopback voice): its own Opus
// decoder, the decoded audio waiting for the playback mix, its level and its gain.
//
// The frame queue is shared between the thread that appends (incoming thread or capture
// path), the playback thread that consumes and the main thread that clears it: every queue
// operation below expects the caller to hold lock_pcm_frames(). Level and gain are atomics.
class PlayerVoice {
public:
    using PcmFrame = std::vector<std::int16_t>;

    // Creates the decoder (48,000 Hz, mono); on failure the voice lives on without one.
    explicit PlayerVoice(double initial_volume_boost = 1.0);

    // Lives in place inside the voice map.
    PlayerVoice(const PlayerVoice &) = delete;
    PlayerVoice &operator=(const PlayerVoice &) = delete;
    PlayerVoice(PlayerVoice &&) = delete;
    PlayerVoice &operator=(PlayerVoice &&) = delete;

    ~PlayerVoice() = default;

    [[nodiscard]] std::unique_lock<std::mutex> lock_pcm_frames();

    // Queue operations: call with lock_pcm_frames() held.
    PlayerVoice &emplace_pcm_data(PcmFrame &&frame);
    [[nodiscard]] bool has_pcm_data() const;
    // The oldest frame, consumed in place: a partly played frame keeps its unplayed tail.
    [[nodiscard]] PcmFrame &front_pcm_data();
    PlayerVoice &pop_pcm_data();
    PlayerVoice &clear_pcm_data();

    [[nodiscard]] float get_playback_activity_level() const;
    PlayerVoice &set_playback_activity_level(float level);
    // Lets the speaking indicator fade over a few blocks instead of dropping at once.
    PlayerVoice &slowly_decrease_playback_activity_level();

    [[nodiscard]] double get_volume_boost() const;
    PlayerVoice &set_volume_boost(double boost);

    // Null when the decoder could not be created. Used by the incoming thread only.
    [[nodiscard]] OpusDecoder *get_decoder() const;

private:
    struct DecoderDeleter {
        void operator()(OpusDecoder *decoder) const;
    };

    std::deque<PcmFrame> pcm_frames;
    std::atomic<float> playback_activity_level{0.0F};
    std::atomic<double> volume_boost;
    std::unique_ptr<OpusDecoder, DecoderDeleter> decoder;
    std::mutex pcm_mutex;
};
