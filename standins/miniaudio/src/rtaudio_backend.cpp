/*
 * Maps miniaudio backends to RtAudio APIs and decides which API can serve devices right now.
 * open_rtaudio builds an RtAudio object for exactly the requested compiled API. can_serve_devices
 * and first_usable_api build on it to choose a backend, and device_list_is_current adds the
 * PulseAudio server check that callers repeat before each enumeration. One process-wide mutex
 * serialises RtAudio queries.
 */
#include "rtaudio_backend.hpp"

#include "pulse_probe.hpp"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <vector>

namespace miniaudio_standin {
namespace {

// ALSA prints its own errors (missing cards, unusable plug-ins) to stderr while devices are
// probed; the caller learns about failures from the result codes instead.
void discard_alsa_error(const char *, int, const char *, int, const char *, ...) {}

void silence_alsa_errors() {
    static std::once_flag once;
    // call_once installs the handler a single time per process, before the first RtAudio object is
    // built.
    std::call_once(once, [] { snd_lib_error_set_handler(discard_alsa_error); });
}

bool is_compiled(RtAudio::Api api) {
    std::vector<RtAudio::Api> compiled;
    RtAudio::getCompiledApi(compiled);
    return std::find(compiled.begin(), compiled.end(), api) != compiled.end();
}

bool can_serve_devices(RtAudio::Api api) {
    const std::unique_ptr<RtAudio> audio = open_rtaudio(api);
    if (!audio || !device_list_is_current(api)) {
        return false;
    }
    // For ALSA, opening is enough. PulseAudio must also list at least one device.
    if (api != RtAudio::LINUX_PULSE) {
        return true;
    }
    try {
        const std::scoped_lock lock(rtaudio_query_mutex());
        return audio->getDeviceCount() > 0;
    } catch (const RtAudioError &) {
        return false;
    }
}

} // namespace

std::optional<RtAudio::Api> rtaudio_api_of(ma_backend backend) {
    switch (backend) {
        case ma_backend_pulseaudio:
            return RtAudio::LINUX_PULSE;
        case ma_backend_alsa:
            return RtAudio::LINUX_ALSA;
        default:
            return std::nullopt;
    }
}

ma_backend backend_of(RtAudio::Api api) {
    // Every API other than LINUX_PULSE is reported as ALSA.
    return api == RtAudio::LINUX_PULSE ? ma_backend_pulseaudio : ma_backend_alsa;
}

std::unique_ptr<RtAudio> open_rtaudio(RtAudio::Api api) {
    silence_alsa_errors();
    if (!is_compiled(api)) {
        return nullptr;
    }
    try {
        auto audio = std::make_unique<RtAudio>(api);
        audio->showWarnings(false);
        // RtAudio may settle on a different API than the one asked for; such an object is refused.
        if (audio->getCurrentApi() != api) {
            return nullptr;
        }
        return audio;
    } catch (const RtAudioError &) {
        return nullptr;
    }
}

std::optional<RtAudio::Api> first_usable_api(std::span<const ma_backend> candidates) {
    for (const ma_backend backend : candidates) {
        const std::optional<RtAudio::Api> api = rtaudio_api_of(backend);
        if (api && can_serve_devices(*api)) {
            return api;
        }
    }
    return std::nullopt;
}

bool device_list_is_current(RtAudio::Api api) {
    return api != RtAudio::LINUX_PULSE || pulse_server_answers();
}

std::mutex &rtaudio_query_mutex() {
    // A function-local static, so it is created on first use and shared by every caller.
    static std::mutex mutex;
    return mutex;
}

// Passed to openStream as its error callback; it discards whatever RtAudio reports through it.
void ignore_stream_error(RtAudioError::Type, const std::string &) {}

} // namespace miniaudio_standin
