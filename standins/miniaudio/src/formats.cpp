/*
 * Gives byte sizes of sample formats and maps device formats onto RtAudio's sample formats.
 * ma_get_bytes_per_frame builds on the per-sample size, and rtaudio_format_of decides which
 * formats a device can be opened with.
 */
#include "formats.hpp"

extern "C" {

ma_uint32 ma_get_bytes_per_sample(ma_format format) {
    switch (format) {
        case ma_format_u8:
            return 1;
        case ma_format_s16:
            return 2;
        case ma_format_s24:
            return 3;
        case ma_format_s32:
        case ma_format_f32:
            return 4;
        default:
            // Formats not listed give 0, which makes their frame size 0 too.
            return 0;
    }
}

ma_uint32 ma_get_bytes_per_frame(ma_format format, ma_uint32 channels) {
    // For example, s24 with 2 channels gives 3*2 = 6 bytes.
    return ma_get_bytes_per_sample(format) * channels;
}

} // extern "C"

namespace miniaudio_standin {

std::optional<RtAudioFormat> rtaudio_format_of(ma_format format) {
    switch (format) {
        case ma_format_s16:
            return RTAUDIO_SINT16;
        case ma_format_s24:
            return RTAUDIO_SINT24;
        case ma_format_s32:
            return RTAUDIO_SINT32;
        case ma_format_f32:
            return RTAUDIO_FLOAT32;
        default:
            // RtAudio's 8-bit format is signed; the unsigned one has no counterpart.
            return std::nullopt;
    }
}

} // namespace miniaudio_standin
