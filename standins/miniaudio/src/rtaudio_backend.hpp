#pragma once

#include <miniaudio.h>

#include <RtAudio.h>

#include <memory>
#include <mutex>
#include <optional>
#include <span>

namespace miniaudio_standin {

// The RtAudio API behind a back-end; none for back-ends this stand-in does not build.
std::optional<RtAudio::Api> rtaudio_api_of(ma_backend backend);
ma_backend backend_of(RtAudio::Api api);

// The back-ends tried when the caller names none, in order.
inline constexpr ma_backend default_backends[] = {ma_backend_pulseaudio, ma_backend_alsa};

// A quiet RtAudio object on exactly that API (RtAudio would otherwise fall back to another one
// by itself and print warnings); null when the API is not compiled in or cannot start.
std::unique_ptr<RtAudio> open_rtaudio(RtAudio::Api api);

// The first of `candidates` that can serve devices: PulseAudio only while its server answers
// and lists a device; ALSA whenever it is compiled in.
std::optional<RtAudio::Api> first_usable_api(std::span<const ma_backend> candidates);

// Whether RtAudio's device list for `api` describes the system now (see pulse_server_answers).
bool device_list_is_current(RtAudio::Api api);

// Serialises every device query and stream opening of the process: RtAudio's back-ends keep
// per-process state of their own while they talk to the sound server.
std::mutex &rtaudio_query_mutex();

// For openStream: with an error callback RtAudio reports problems of the running stream here
// instead of throwing them on its own thread, which would end the process.
void ignore_stream_error(RtAudioError::Type type, const std::string &text);

} // namespace miniaudio_standin
