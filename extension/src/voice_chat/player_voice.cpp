/*
 * Holds one remote player's playback state: an Opus decoder made at construction, a queue of
 * decoded PCM frames, and atomic volume boost and activity level values shared across threads. The
 * queue accessors take no lock themselves, so callers hold the lock from lock_pcm_frames around
 * them. Call has_pcm_data before front_pcm_data, because front on an empty deque is undefined.
 */
#include "voice_chat/player_voice.h"

#include "voice_chat/audio_process_manager.h"

#include <spdlog/spdlog.h>

namespace {

// Subtracted on each decay call, so a level of 1.0 reaches zero after 200 calls.
constexpr float LEVEL_DECAY_PER_BLOCK = 0.005F;

// Returns null on failure, which leaves the player's decoder null. The log names the Opus error
// code and its text.
OpusDecoder *create_decoder() {
    int error = OPUS_OK;
    OpusDecoder *decoder = opus_decoder_create(AudioProcessManager::SAMPLE_RATE, AudioProcessManager::CHANNELS, &error);
    if (error != OPUS_OK || decoder == nullptr) {
        SPDLOG_ERROR("Failed to create Opus decoder. Error code: {} ({})", error, opus_strerror(error));
        // Releases any decoder that came back alongside an error code.
        opus_decoder_destroy(decoder);
        return nullptr;
    }
    return decoder;
}

} // namespace

void PlayerVoice::DecoderDeleter::operator()(OpusDecoder *opus_decoder) const {
    opus_decoder_destroy(opus_decoder);
}

PlayerVoice::PlayerVoice(double initial_volume_boost) : volume_boost(initial_volume_boost), decoder(create_decoder()) {}

std::unique_lock<std::mutex> PlayerVoice::lock_pcm_frames() {
    return std::unique_lock{pcm_mutex};
}

PlayerVoice &PlayerVoice::emplace_pcm_data(PcmFrame &&frame) {
    pcm_frames.push_back(std::move(frame));
    return *this;
}

bool PlayerVoice::has_pcm_data() const {
    return !pcm_frames.empty();
}

PlayerVoice::PcmFrame &PlayerVoice::front_pcm_data() {
    return pcm_frames.front();
}

PlayerVoice &PlayerVoice::pop_pcm_data() {
    pcm_frames.pop_front();
    return *this;
}

PlayerVoice &PlayerVoice::clear_pcm_data() {
    pcm_frames.clear();
    return *this;
}

float PlayerVoice::get_playback_activity_level() const {
    return playback_activity_level.load();
}

PlayerVoice &PlayerVoice::set_playback_activity_level(float level) {
    playback_activity_level.store(level);
    return *this;
}

PlayerVoice &PlayerVoice::slowly_decrease_playback_activity_level() {
    // A reset from the main thread between the read and the write must not be undone.
    float level = playback_activity_level.load();
    // Each failed exchange reloads level and retries with the fresh value. For example, 0.012
    // becomes 0.007, while 0.003 clamps to 0, so the level never goes below zero.
    while (!playback_activity_level.compare_exchange_weak(
        level, level > LEVEL_DECAY_PER_BLOCK ? level - LEVEL_DECAY_PER_BLOCK : 0.0F)) {
    }
    return *this;
}

double PlayerVoice::get_volume_boost() const {
    return volume_boost.load();
}

PlayerVoice &PlayerVoice::set_volume_boost(double boost) {
    volume_boost.store(boost);
    return *this;
}

OpusDecoder *PlayerVoice::get_decoder() const {
    return decoder.get();
}
