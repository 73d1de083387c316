/*
 * Runs the voice pipeline: microphone blocks are boosted, measured and cut into fixed frames that,
 * by mode, are Opus-encoded for a network callback or queued as the local player's voice; received
 * packets are decoded into per-player voice queues; and playback mixes every voice into the output
 * block. Capture state is guarded by capture_mutex, the voice map by voices_mutex (exclusive only
 * in clear), and each voice's frame queue by its own lock.
 */
#include "voice_chat/audio_process_manager.h"

#include "util/log_rate_limiter.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace {

constexpr double INT16_LOWEST = std::numeric_limits<std::int16_t>::min();
constexpr double INT16_HIGHEST = std::numeric_limits<std::int16_t>::max();

// Adding two int16 values in int64 can reach 65534; this clamps, e.g. 30000 + 10000 to 32767,
// instead of wrapping.
std::int16_t saturate_to_int16(std::int64_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int16_t>::min(),
                                                              std::numeric_limits<std::int16_t>::max()));
}

// A sample times a gain, truncated toward zero. The clamp only keeps absurd gains from
// overflowing the conversion; any value that large saturates in the mix anyway.
std::int64_t scaled_sample(std::int16_t sample, double gain) {
    constexpr double lowest = std::numeric_limits<std::int32_t>::min();
    constexpr double highest = std::numeric_limits<std::int32_t>::max();
    // E.g. sample 1000 with gain 1.5 gives 1500; sample -3 with gain 0.5 gives -1.
    return static_cast<std::int32_t>(std::clamp(sample * gain, lowest, highest));
}

} // namespace

// Pairs the encoder handle with opus_encoder_destroy so the unique_ptr releases it.
void AudioProcessManager::EncoderDeleter::operator()(OpusEncoder *opus_encoder) const {
    opus_encoder_destroy(opus_encoder);
}

AudioProcessManager::AudioProcessManager() {
    int error = OPUS_OK;
    OpusEncoder *created = opus_encoder_create(SAMPLE_RATE, CHANNELS, OPUS_APPLICATION_VOIP, &error);
    // On failure codecs_ready becomes false, so process_capture_data ignores every block from then
    // on.
    if (error != OPUS_OK || created == nullptr) {
        SPDLOG_ERROR("Failed to create Opus encoder. Error code: {} ({})", error, opus_strerror(error));
        opus_encoder_destroy(created);
        codecs_ready = false;
        return;
    }
    encoder.reset(created);
}

AudioProcessManager::~AudioProcessManager() {
    encoder.reset();
    clear();
    network_callback = nullptr;
}

bool AudioProcessManager::has_opus_codecs() const {
    return codecs_ready;
}

AudioProcessManager &AudioProcessManager::process_capture_data(const std::int16_t *samples, std::uint32_t count) {
    if (!codecs_ready) {
        return *this;
    }
    std::lock_guard capture_lock{capture_mutex};

    // The caller's samples are copied, so the boost is applied in place without touching its
    // buffer.
    std::vector<std::int16_t> block(samples, samples + count);
    const double boost = mic_boost.load();
    double sum_of_squares = 0.0;
    for (std::int16_t &sample : block) {
        const double captured = sample;
        // The level is taken before clamping, so it grows with the square root of the boost.
        sum_of_squares += boost * captured * captured;
        // With boost 4, a sample of 1000 adds 4,000,000 to the sum, a level of 2000 rather than
        // 1000, and becomes 4000; a sample of 10000 would clamp at 32767.
        sample = static_cast<std::int16_t>(std::clamp(captured * boost, INT16_LOWEST, INT16_HIGHEST));
    }
    // The level covers only this block, even when it is shorter than a frame.
    capture_activity_level.store(calculate_root_mean_square(sum_of_squares, count));

    // Empty blocks are not queued, so cut_frame never meets an empty front block.
    if (!block.empty()) {
        capture_buffer.push_back(std::move(block));
    }
    pending_capture_samples += count;
    // A large block can yield several frames at once, all routed while the capture lock is held,
    // including any network callback.
    while (pending_capture_samples >= FRAME_SAMPLES) {
        route_captured_frame(cut_frame());
    }
    return *this;
}

// Always returns a full frame, padded with zeros if fewer samples are buffered.
std::vector<std::int16_t> AudioProcessManager::pop_raw_pcm_data_to_encode() {
    std::lock_guard capture_lock{capture_mutex};
    return cut_frame();
}

// Caller holds capture_mutex. With a frame of F samples and queued blocks of 0.6F each, the first
// block is taken whole and popped, and the second gives 0.4F and keeps its last 0.2F at the front.
std::vector<std::int16_t> AudioProcessManager::cut_frame() {
    std::vector<std::int16_t> frame(FRAME_SAMPLES, 0);
    std::size_t filled = 0;
    while (filled < FRAME_SAMPLES && !capture_buffer.empty()) {
        std::vector<std::int16_t> &block = capture_buffer.front();
        const std::size_t taken = std::min(FRAME_SAMPLES - filled, block.size());
        std::copy_n(block.begin(), taken, frame.begin() + static_cast<std::ptrdiff_t>(filled));
        filled += taken;
        if (taken == block.size()) {
            capture_buffer.pop_front();
        } else {
            block.erase(block.begin(), block.begin() + static_cast<std::ptrdiff_t>(taken));
        }
    }
    // A cut from a short buffer must not wrap the count around.
    pending_capture_samples -= std::min(pending_capture_samples, FRAME_SAMPLES);
    return frame;
}

// The mode is read once per frame, so a change applies from the next frame; IDLE frames are
// dropped.
void AudioProcessManager::route_captured_frame(std::vector<std::int16_t> &&frame) {
    switch (audio_process_mode.load()) {
        case RECORD_LOCAL:
        case PLAYBACK_LOCAL:
            loop_back(std::move(frame));
            break;
        case NETWORK:
            encode_and_send(frame);
            break;
        case IDLE:
        default:
            break;
    }
}

void AudioProcessManager::loop_back(std::vector<std::int16_t> &&frame) {
    std::shared_lock voices_lock{voices_mutex};
    // The playback amplification matters only when this creates the local voice.
    PlayerVoice &voice = voice_of(MY_PLAYER_ID, playback_amplification.load());
    // The voice's frame lock guards its queue against the concurrent playback drain.
    const auto frames_lock = voice.lock_pcm_frames();
    voice.emplace_pcm_data(std::move(frame));
}

void AudioProcessManager::encode_and_send(const std::vector<std::int16_t> &frame) {
    OpusData packet;
    // A negative result is an Opus error code; otherwise it is the packet length in bytes.
    const opus_int32 result = opus_encode(encoder.get(), frame.data(), static_cast<int>(FRAME_SAMPLES),
                                          packet.get_data(), static_cast<opus_int32>(OpusData::MAX_PACKET_SIZE));
    if (result < 0) {
        SPDLOG_ERROR("Opus encoding failed: {}", opus_strerror(result));
        return;
    }
    packet.set_size(result);
    // Without a callback the encoded packet is dropped.
    if (network_callback) {
        network_callback(std::move(packet));
    }
}

AudioProcessManager &AudioProcessManager::play_network(std::int64_t player_id, const std::uint8_t *data,
                                                       std::uint32_t size) {
    std::shared_lock voices_lock{voices_mutex};
    // A packet from an unknown player creates that player's voice.
    PlayerVoice &voice = voice_of(player_id);
    OpusDecoder *decoder = voice.get_decoder();
    if (decoder == nullptr) {
        SPDLOG_PEER_WARN("Failed to decode Opus data of length {}. Error: {}", size, "Opus decoder is null");
        return *this;
    }

    // With a frame size of one frame, a packet of more than 20 ms fails instead of
    // overrunning the frame, so the decoder can write straight into it.
    PlayerVoice::PcmFrame frame(FRAME_SAMPLES);
    const int decoded =
        opus_decode(decoder, data, static_cast<opus_int32>(size), frame.data(), static_cast<int>(FRAME_SAMPLES), 0);
    if (decoded < 0) {
        SPDLOG_PEER_WARN("Failed to decode Opus data of length {}. Error: {}", size, opus_strerror(decoded));
        return *this;
    }
    // Trims the frame to the sample count opus_decode returned.
    frame.resize(static_cast<std::size_t>(decoded));

    const auto frames_lock = voice.lock_pcm_frames();
    voice.emplace_pcm_data(std::move(frame));
    return *this;
}

// Mixes into out by adding, so the caller must pass a block already holding silence or other
// audio.
AudioProcessManager &AudioProcessManager::process_playback_data(std::int16_t *out, std::uint32_t count) {
    std::shared_lock voices_lock{voices_mutex};
    // Voices added during the mix wait for the next block.
    const std::size_t voice_count = voices.size();
    std::size_t mixed = 0;
    for (auto it = voices.begin(); it != voices.end() && mixed < voice_count; ++it, ++mixed) {
        PlayerVoice &voice = it->second;
        // Every voice's level is lowered first; drain_pcm_buffer sets it again only if the voice
        // had audio in this block.
        voice.slowly_decrease_playback_activity_level();
        drain_pcm_buffer(out, count, voice, static_cast<std::int32_t>(voice_count));
    }
    return *this;
}

std::uint32_t AudioProcessManager::drain_pcm_buffer(std::int16_t *out, std::uint32_t count, PlayerVoice &voice,
                                                    std::int32_t voice_count) {
    const double gain = voice.get_volume_boost();
    // Dividing each voice by the number of voices keeps the mix in range: two voices at 20000 each
    // contribute 10000, a sum of 20000 rather than a saturated 32767.
    const std::int32_t divisor = std::max(voice_count, 1);
    std::uint32_t written = 0;
    double sum_of_squares = 0.0;

    // The frame lock is held for the whole drain, so no frame is queued or cleared mid-copy.
    const auto frames_lock = voice.lock_pcm_frames();
    while (written < count && voice.has_pcm_data()) {
        PlayerVoice::PcmFrame &frame = voice.front_pcm_data();
        const std::size_t taken = std::min<std::size_t>(count - written, frame.size());
        std::int16_t *target = out + written;
        for (std::size_t i = 0; i < taken; ++i) {
            // The level is measured on the divided contribution, so a voice's meter reads lower as
            // more players join.
            const std::int64_t contribution = scaled_sample(frame[i], gain) / divisor;
            sum_of_squares += static_cast<double>(contribution) * static_cast<double>(contribution);
            target[i] = saturate_to_int16(target[i] + contribution);
        }
        written += static_cast<std::uint32_t>(taken);
        if (taken == frame.size()) {
            voice.pop_pcm_data();
        } else {
            // A frame longer than the rest of the block keeps its remainder for the next call.
            frame.erase(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(taken));
        }
    }
    // A block without audio keeps the lowered level, so the speaking indicator fades out.
    if (written > 0) {
        voice.set_playback_activity_level(calculate_root_mean_square(sum_of_squares, written));
    }
    // Positions after written keep what the block already held from earlier voices.
    return written;
}

// Normalised to int16's maximum: a sum of 4,000,000 over 1 sample gives 2000 / 32767, about 0.061;
// no samples or a zero sum gives 0.
float AudioProcessManager::calculate_root_mean_square(double sum_of_squares, std::uint32_t count) {
    if (count == 0 || sum_of_squares <= 0.0) {
        return 0.0F;
    }
    return static_cast<float>(std::sqrt(sum_of_squares / count) / INT16_HIGHEST);
}

AudioProcessManager &AudioProcessManager::set_mic_boost(double boost) {
    mic_boost.store(boost);
    return *this;
}

double AudioProcessManager::get_mic_boost() const {
    return mic_boost.load();
}

AudioProcessManager &AudioProcessManager::set_playback_amplification(double amplification) {
    playback_amplification.store(amplification);
    std::shared_lock voices_lock{voices_mutex};
    // Creates the local voice if missing, with this amplification, and otherwise updates it.
    voice_of(MY_PLAYER_ID, amplification).set_volume_boost(amplification);
    return *this;
}

float AudioProcessManager::get_capture_activity_level() const {
    return capture_activity_level.load();
}

// Averaged over all voices, silent ones included; 0 when there are none.
float AudioProcessManager::get_average_playback_activity_level() const {
    std::shared_lock voices_lock{voices_mutex};
    float sum = 0.0F;
    std::size_t count = 0;
    for (const auto &[player_id, voice] : voices) {
        sum += voice.get_playback_activity_level();
        ++count;
    }
    return count == 0 ? 0.0F : sum / static_cast<float>(count);
}

AudioProcessManager &AudioProcessManager::set_volume_boost(std::int64_t player_id, float boost) {
    std::shared_lock voices_lock{voices_mutex};
    // Unknown players are ignored rather than created.
    if (PlayerVoice *voice = find_voice(player_id)) {
        voice->set_volume_boost(boost);
    }
    return *this;
}

float AudioProcessManager::get_activity_level(std::int64_t player_id) const {
    std::shared_lock voices_lock{voices_mutex};
    const PlayerVoice *voice = find_voice(player_id);
    // Unknown players read as silent.
    return voice == nullptr ? 0.0F : voice->get_playback_activity_level();
}

AudioProcessManager &AudioProcessManager::reset_activity_levels() {
    capture_activity_level.store(0.0F);
    std::shared_lock voices_lock{voices_mutex};
    // Voices and their queued audio are kept; only the levels are reset.
    for (auto &[player_id, voice] : voices) {
        voice.set_playback_activity_level(0.0F);
    }
    return *this;
}

AudioProcessManager &AudioProcessManager::set_network_callback(NetworkCallback callback) {
    {
        std::lock_guard capture_lock{capture_mutex};
        // The capture path calls network_callback with capture_mutex held, so a swap under the
        // same lock cannot happen mid-call.
        std::swap(network_callback, callback);
    }
    // The old callback is released here, outside the capture path's lock.
    return *this;
}

AudioProcessManager &AudioProcessManager::set_audio_process_mode(AudioProcessMode mode) {
    audio_process_mode.store(mode);
    return *this;
}

AudioProcessManager::AudioProcessMode AudioProcessManager::get_audio_process_mode() const {
    return audio_process_mode.load();
}

AudioProcessManager &AudioProcessManager::clear() {
    {
        // The capture lock is released before the voices lock is taken, so this never holds both.
        std::lock_guard capture_lock{capture_mutex};
        capture_buffer.clear();
        pending_capture_samples = 0;
    }
    // Exclusive, because the map itself is emptied.
    std::unique_lock voices_lock{voices_mutex};
    for (auto &[player_id, voice] : voices) {
        {
            const auto frames_lock = voice.lock_pcm_frames();
            voice.clear_pcm_data();
        }
        voice.set_playback_activity_level(0.0F);
    }
    voices.clear();
    return *this;
}

PlayerVoice &AudioProcessManager::voice_of(std::int64_t player_id, double initial_volume_boost) {
    // Caller holds voices_mutex. The initial volume boost is used only when the voice is created
    // here.
    if (PlayerVoice *voice = find_voice(player_id)) {
        return *voice;
    }
    // Two threads may race to add the same player: one insertion wins and both get its voice.
    return voices
        .emplace(std::piecewise_construct, std::forward_as_tuple(player_id),
                 std::forward_as_tuple(initial_volume_boost))
        .first->second;
}

// Caller holds voices_mutex; null when the player has no voice.
const PlayerVoice *AudioProcessManager::find_voice(std::int64_t player_id) const {
    const auto found = voices.find(player_id);
    return found == voices.end() ? nullptr : &found->second;
}

PlayerVoice *AudioProcessManager::find_voice(std::int64_t player_id) {
    const auto found = voices.find(player_id);
    return found == voices.end() ? nullptr : &found->second;
}
