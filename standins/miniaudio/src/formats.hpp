#pragma once

#include <miniaudio.h>

#include <RtAudio.h>

#include <optional>

namespace miniaudio_standin {

// The RtAudio sample format for a device format; none for formats RtAudio cannot deliver.
std::optional<RtAudioFormat> rtaudio_format_of(ma_format format);

} // namespace miniaudio_standin
