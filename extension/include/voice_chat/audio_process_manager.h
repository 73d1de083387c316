#pragma once

#include "voice_chat/opus_data.h"
#include "voice_chat/player_voice.h"

#include <oneapi/tbb/concurrent_map.h>
#include <opus.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <vector>

// The voice signal path, free of devices and of the engine: captured blocks become 20 ms
// frames (48,000 Hz mono s16, 960 samples) routed by the mode, peers' Opus packets are
// decoded into their voices, and all voices are mixed into the playback block.
//
// Threads: the capture device thread (process_capture_data), the playback device thread
// (process_capture_data with the test tone, then process_playback_data), the incoming
// thread (play_network) and the main thread (everything else).
// Lock order: capture_mutex, then voices_mutex, then a voice's frame lock. Voices are added
// from any thread under voices_mutex held shared and removed only by clear(), which holds it
// exclusively.
class AudioProcessManager {
public:
    enum AudioProcessMode : std::int32_t {
        RECORD_LOCAL = 0,
        PLAYBACK_LOCAL = 1,
        IDLE = 2,
        NETWORK = 3,
    };

    // The key of the local loopback voice.
    static constexpr std::int64_t MY_PLAYER_ID = 0;

    static constexpr std::int32_t SAMPLE_RATE = 48000;
    static constexpr std::int32_t CHANNELS = 1;
    static constexpr std::uint32_t FRAME_SAMPLES = 960;

    using NetworkCallback = std::function<void(OpusData &&)>;

    AudioProcessManager();
    ~AudioProcessManager();

    AudioProcessManager(const AudioProcessManager &) = delete;
    AudioProcessManager &operator=(const AudioProcessManager &) = delete;
    AudioProcessManager(AudioProcessManager &&) = delete;
    AudioProcessManager &operator=(AudioProcessManager &&) = delete;

    [[nodiscard]] bool has_opus_codecs() const;

    // Capture path: boost, level, then every complete frame routed by the mode. Leftover
    // samples wait for the next block.
    AudioProcessManager &process_capture_data(const std::int16_t *samples, std::uint32_t count);

    // Cuts one frame off the capture buffer, zero-filled when it runs short.
    [[nodiscard]] std::vector<std::int16_t> pop_raw_pcm_data_to_encode();

    // Receive path: decodes one packet into the sender's voice (created on first packet).
    AudioProcessManager &play_network(std::int64_t player_id, const std::uint8_t *data, std::uint32_t size);

    // Mixes every voice into `out`, which arrives silenced; each voice is divided by the
    // number of voices.
    AudioProcessManager &process_playback_data(std::int16_t *out, std::uint32_t count);

    // Mixes one voice into `out` with saturation; answers the number of samples written.
    static std::uint32_t drain_pcm_buffer(std::int16_t *out, std::uint32_t count, PlayerVoice &voice,
                                          std::int32_t voice_count);

    // sqrt(sum / count) / 32767; 0 for an empty run.
    [[nodiscard]] static float calculate_root_mean_square(double sum_of_squares, std::uint32_t count);

    AudioProcessManager &set_mic_boost(double boost);
    [[nodiscard]] double get_mic_boost() const;

    // The gain of the local loopback voice (created when missing); peers are not touched.
    AudioProcessManager &set_playback_amplification(double amplification);

    [[nodiscard]] float get_capture_activity_level() const;
    [[nodiscard]] float get_average_playback_activity_level() const;

    // No effect, and no voice created, for a player without a voice.
    AudioProcessManager &set_volume_boost(std::int64_t player_id, float boost);
    [[nodiscard]] float get_activity_level(std::int64_t player_id) const;

    AudioProcessManager &reset_activity_levels();

    // Called from the capture path (under capture_mutex) with each encoded frame in NETWORK
    // mode; it must not call back into this manager.
    AudioProcessManager &set_network_callback(NetworkCallback callback);

    AudioProcessManager &set_audio_process_mode(AudioProcessMode mode);
    [[nodiscard]] AudioProcessMode get_audio_process_mode() const;

    // Drops all buffered audio and every voice; gains, levels of capture, mode and callback stay.
    AudioProcessManager &clear();

private:
    struct EncoderDeleter {
        void operator()(OpusEncoder *encoder) const;
    };

    using VoiceMap = tbb::concurrent_map<std::int64_t, PlayerVoice>;

    // Finds or creates a voice; call with voices_mutex held (shared is enough).
    PlayerVoice &voice_of(std::int64_t player_id, double initial_volume_boost = 1.0);
    // Call with voices_mutex held.
    [[nodiscard]] const PlayerVoice *find_voice(std::int64_t player_id) const;
    [[nodiscard]] PlayerVoice *find_voice(std::int64_t player_id);

    // pop_raw_pcm_data_to_encode with capture_mutex already held.
    [[nodiscard]] std::vector<std::int16_t> cut_frame();
    // Routes one cut frame by the current mode; call with capture_mutex held.
    void route_captured_frame(std::vector<std::int16_t> &&frame);
    void loop_back(std::vector<std::int16_t> &&frame);
    void encode_and_send(const std::vector<std::int16_t> &frame);

    std::unique_ptr<OpusEncoder, EncoderDeleter> encoder;
    bool codecs_ready = true;
    std::deque<std::vector<std::int16_t>> capture_buffer;
    std::uint32_t pending_capture_samples = 0;
    VoiceMap voices;
    std::atomic<double> mic_boost{1.0};
    std::atomic<double> playback_amplification{1.0};
    std::atomic<float> capture_activity_level{0.0F};
    NetworkCallback network_callback;
    std::atomic<AudioProcessMode> audio_process_mode{IDLE};
    std::mutex capture_mutex;
    mutable std::shared_mutex voices_mutex;
};
