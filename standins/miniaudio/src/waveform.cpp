// The waveform generator: one period shape per type, scaled by the amplitude and written in
// the configured sample format, the same value on every channel.
#include <miniaudio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Only these four formats have a branch in write_sample; any other format makes ma_waveform_init
// return MA_FORMAT_NOT_SUPPORTED before a waveform can be read.
bool is_waveform_format(ma_format format) {
    return format == ma_format_u8 || format == ma_format_s16 || format == ma_format_s32 || format == ma_format_f32;
}

// An enum value outside the four named types falls out of the switch to false, so ma_waveform_init
// refuses it with MA_INVALID_ARGS.
bool is_waveform_type(ma_waveform_type type) {
    switch (type) {
        case ma_waveform_type_sine:
        case ma_waveform_type_square:
        case ma_waveform_type_triangle:
        case ma_waveform_type_sawtooth:
            return true;
    }
    return false;
}

// One period over phase [0, 1), in [-1, 1].
double shape(ma_waveform_type type, double phase) {
    // Sine is the fall-through case, so it is computed after the switch. Triangle example: phase 0
    // gives -1, 0.25 gives 0, 0.5 gives 3 - 2 = 1, and 0.75 gives 3 - 3 = 0.
    switch (type) {
        case ma_waveform_type_square:
            return phase < 0.5 ? 1.0 : -1.0;
        case ma_waveform_type_triangle:
            return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
        case ma_waveform_type_sawtooth:
            return 2.0 * phase - 1.0;
        case ma_waveform_type_sine:
            break;
    }
    return std::sin(2.0 * std::numbers::pi * phase);
}

// Integer formats round to the nearest step of their full scale.
void write_sample(ma_format format, double value, unsigned char *out) {
    // The value is clamped before the integer casts, so an amplitude above 1 saturates at full
    // scale instead of overflowing the sample type.
    const double clipped = std::clamp(value, -1.0, 1.0);
    switch (format) {
        case ma_format_u8: {
            // The midpoint is 128, so -1 maps to 1, 0 maps to 128 and +1 maps to 255.
            const auto sample = static_cast<ma_uint8>(std::lround(clipped * 127.0) + 128);
            std::memcpy(out, &sample, sizeof sample);
            break;
        }
        case ma_format_s16: {
            // For example, 0.5 gives lround(16383.5) = 16384.
            const auto sample = static_cast<ma_int16>(std::lround(clipped * 32767.0));
            std::memcpy(out, &sample, sizeof sample);
            break;
        }
        case ma_format_s32: {
            const auto sample = static_cast<ma_int32>(std::llround(clipped * 2147483647.0));
            std::memcpy(out, &sample, sizeof sample);
            break;
        }
        // After a successful ma_waveform_init, only ma_format_f32 reaches this branch.
        default: {
            const auto sample = static_cast<float>(clipped);
            std::memcpy(out, &sample, sizeof sample);
            break;
        }
    }
}

// Keeps the phase in [0, 1): 1.25 becomes 0.25 and -0.25 becomes 0.75. The phase never grows
// without bound, so it keeps its precision over long runs.
double wrapped(double phase) {
    return phase - std::floor(phase);
}

} // namespace

extern "C" {

ma_waveform_config ma_waveform_config_init(ma_format format, ma_uint32 channels, ma_uint32 sampleRate,
                                           ma_waveform_type type, double amplitude, double frequency) {
    ma_waveform_config config{};
    config.format = format;
    config.channels = channels;
    config.sampleRate = sampleRate;
    config.type = type;
    config.amplitude = amplitude;
    config.frequency = frequency;
    return config;
}

// The waveform is zeroed before any check. A refused init therefore leaves sampleRate at 0, and
// ma_waveform_read_pcm_frames then refuses to read.
ma_result ma_waveform_init(const ma_waveform_config *pConfig, ma_waveform *pWaveform) {
    if (pWaveform == nullptr) {
        return MA_INVALID_ARGS;
    }
    *pWaveform = ma_waveform{};
    if (pConfig == nullptr || pConfig->channels == 0 || pConfig->sampleRate == 0 || !is_waveform_type(pConfig->type)) {
        return MA_INVALID_ARGS;
    }
    if (!is_waveform_format(pConfig->format)) {
        return MA_FORMAT_NOT_SUPPORTED;
    }
    pWaveform->config = *pConfig;
    // The phase step per frame. At 440 Hz and 48000 Hz it is about 0.00917, so one period lasts
    // about 109 frames.
    pWaveform->advance = pConfig->frequency / pConfig->sampleRate;
    pWaveform->time = 0.0;
    return MA_SUCCESS;
}

// Zeroing makes later reads of this waveform return MA_INVALID_ARGS, because sampleRate becomes 0.
void ma_waveform_uninit(ma_waveform *pWaveform) {
    if (pWaveform != nullptr) {
        *pWaveform = ma_waveform{};
    }
}

ma_result ma_waveform_read_pcm_frames(ma_waveform *pWaveform, void *pFramesOut, ma_uint64 frameCount,
                                      ma_uint64 *pFramesRead) {
    if (pFramesRead != nullptr) {
        *pFramesRead = 0;
    }
    if (pWaveform == nullptr || pWaveform->config.sampleRate == 0) {
        return MA_INVALID_ARGS;
    }
    const ma_waveform_config &config = pWaveform->config;
    // With no output buffer, the phase moves ahead by frameCount steps at once. A later read then
    // continues as if those frames had been produced.
    if (pFramesOut == nullptr) {
        pWaveform->time = wrapped(pWaveform->time + pWaveform->advance * static_cast<double>(frameCount));
    } else {
        const ma_uint32 sample_bytes = ma_get_bytes_per_sample(config.format);
        auto *out = static_cast<unsigned char *>(pFramesOut);
        for (ma_uint64 frame = 0; frame < frameCount; ++frame) {
            // One value is computed per frame and written to every channel, so the samples come
            // out interleaved frame by frame.
            const double value = shape(config.type, pWaveform->time) * config.amplitude;
            for (ma_uint32 channel = 0; channel < config.channels; ++channel) {
                write_sample(config.format, value, out);
                out += sample_bytes;
            }
            pWaveform->time = wrapped(pWaveform->time + pWaveform->advance);
        }
    }
    // The generator never runs short: every call that gets past the checks reports all frameCount
    // frames as read.
    if (pFramesRead != nullptr) {
        *pFramesRead = frameCount;
    }
    return MA_SUCCESS;
}

} // extern "C"
