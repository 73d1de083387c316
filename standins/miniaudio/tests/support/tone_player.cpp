/*
 * Plays a sine tone into a null sink through the audio library. The constructor prepares a 48 kHz
 * mono s16 waveform, opens a context and finds the playback device named after the sink's
 * description. start opens a device there whose callback fills each period from the waveform. The
 * callback adds the frames it wrote to an atomic, which tests read from their own thread through
 * played_count. A failed waveform, context or lookup only shows when start answers false.
 */
#include "tone_player.hpp"

namespace miniaudio_test {

TonePlayer::TonePlayer(const NullSink &sink, double frequency, double amplitude) {
    const ma_waveform_config tone =
        ma_waveform_config_init(ma_format_s16, 1, 48000, ma_waveform_type_sine, amplitude, frequency);
    // Set before the context is tried, so the destructor releases the waveform even when the
    // context fails.
    waveform_ready_ = ma_waveform_init(&tone, &waveform_) == MA_SUCCESS;
    if (ma_context_init(nullptr, 0, nullptr, &context_) != MA_SUCCESS) {
        return;
    }
    context_ready_ = true;
    ma_device_info *playback = nullptr;
    ma_uint32 playback_count = 0;
    if (ma_context_get_devices(&context_, &playback, &playback_count, nullptr, nullptr) != MA_SUCCESS) {
        return;
    }
    // Every entry is compared, so when names repeat the last match wins.
    for (ma_uint32 index = 0; index < playback_count; ++index) {
        if (sink.playback_device_name() == playback[index].name) {
            sink_id_ = playback[index].id;
            found_ = true;
        }
    }
}

TonePlayer::~TonePlayer() {
    // The device goes first, so its callback no longer reads the waveform when the waveform is
    // released.
    if (device_ready_) {
        ma_device_uninit(&device_);
    }
    if (context_ready_) {
        ma_context_uninit(&context_);
    }
    if (waveform_ready_) {
        ma_waveform_uninit(&waveform_);
    }
}

bool TonePlayer::start() {
    if (!found_ || !waveform_ready_) {
        return false;
    }
    ma_device_config config = ma_device_config_init(ma_device_type_playback);
    config.playback.pDeviceID = &sink_id_;
    config.playback.format = ma_format_s16;
    config.playback.channels = 1;
    config.sampleRate = 48000;
    // 960 frames at 48000 Hz is 20 ms per callback.
    config.periodSizeInFrames = 960;
    config.dataCallback = &TonePlayer::on_data;
    config.pUserData = this;
    if (ma_device_init(&context_, &config, &device_) != MA_SUCCESS) {
        return false;
    }
    // Set before starting, so a device that fails to start is still uninitialised.
    device_ready_ = true;
    return ma_device_start(&device_) == MA_SUCCESS;
}

void TonePlayer::on_data(ma_device *player, void *output, const void * /*input*/, ma_uint32 frame_count) {
    auto *self = static_cast<TonePlayer *>(player->pUserData);
    ma_waveform_read_pcm_frames(&self->waveform_, output, frame_count, nullptr);
    // The format is mono, so frames equal samples.
    self->played_.fetch_add(frame_count);
}

} // namespace miniaudio_test
