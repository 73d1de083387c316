// The context: the back-end choice and the device lists of the last enumeration.
#include "device_catalogue.hpp"
#include "rtaudio_backend.hpp"

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <span>
#include <vector>

using miniaudio_standin::EnumeratedDevice;

// Private state behind ma_context::pBackend, created by ma_context_init and deleted by
// ma_context_uninit. The API is fixed once chosen, and each ma_context_get_devices call builds a
// fresh RtAudio object for it.
struct ma_context_backend {
    explicit ma_context_backend(RtAudio::Api api_in) : api(api_in) {}

    const RtAudio::Api api;
    std::mutex mutex;                  // one enumeration at a time per context
    std::vector<ma_device_info> infos; // guarded by mutex: playback devices, then capture
};

namespace {

// Copies only the public ma_device_info of each entry, in input order. The RtAudio index, channel
// count and preferred rate are dropped, because callers find devices again by id.
void append_infos(std::vector<ma_device_info> &infos, const std::vector<EnumeratedDevice> &devices) {
    for (const EnumeratedDevice &device : devices) {
        infos.push_back(device.info);
    }
}

} // namespace

extern "C" {

ma_context_config ma_context_config_init(void) {
    return ma_context_config{};
}

// A null backends array with a zero count means the default list; a null array with a nonzero
// count is rejected. A non-null array with count 0 gives an empty span, so no API is found and the
// result is MA_NO_BACKEND.
ma_result ma_context_init(const ma_backend backends[], ma_uint32 backendCount, const ma_context_config *pConfig,
                          ma_context *pContext) {
    if (pContext == nullptr || (backends == nullptr && backendCount != 0)) {
        return MA_INVALID_ARGS;
    }
    *pContext = ma_context{};
    const std::span<const ma_backend> candidates =
        backends != nullptr ? std::span<const ma_backend>(backends, backendCount)
                            : std::span<const ma_backend>(miniaudio_standin::default_backends);
    const std::optional<RtAudio::Api> api = miniaudio_standin::first_usable_api(candidates);
    if (!api) {
        return MA_NO_BACKEND;
    }
    // The nothrow form turns an allocation failure into a result code instead of an exception
    // leaving the C function.
    pContext->pBackend = new (std::nothrow) ma_context_backend(*api);
    if (pContext->pBackend == nullptr) {
        return MA_OUT_OF_MEMORY;
    }
    // first_usable_api only yields APIs that rtaudio_api_of produced, so backend_of maps the
    // choice back to the same backend.
    pContext->backend = miniaudio_standin::backend_of(*api);
    pContext->pUserData = pConfig != nullptr ? pConfig->pUserData : nullptr;
    return MA_SUCCESS;
}

ma_result ma_context_uninit(ma_context *pContext) {
    if (pContext == nullptr) {
        return MA_INVALID_ARGS;
    }
    // A context that was already uninitialised or never initialised has a null pBackend, and
    // deleting null does nothing.
    delete pContext->pBackend;
    *pContext = ma_context{};
    return MA_SUCCESS;
}

// Both directions are listed fresh on every call. The returned pointers point into backend.infos,
// so pointers from an earlier call are invalid once a later call succeeds.
ma_result ma_context_get_devices(ma_context *pContext, ma_device_info **ppPlaybackDeviceInfos,
                                 ma_uint32 *pPlaybackDeviceCount, ma_device_info **ppCaptureDeviceInfos,
                                 ma_uint32 *pCaptureDeviceCount) {
    if (pContext == nullptr || pContext->pBackend == nullptr) {
        return MA_INVALID_ARGS;
    }
    ma_context_backend &backend = *pContext->pBackend;
    const std::unique_ptr<RtAudio> audio = miniaudio_standin::open_rtaudio(backend.api);
    if (!audio) {
        return MA_FAILED_TO_INIT_BACKEND;
    }
    // Without this check, a PulseAudio API could report devices of a server that no longer
    // answers; the call fails instead.
    if (!miniaudio_standin::device_list_is_current(backend.api)) {
        return MA_NO_BACKEND;
    }

    std::vector<ma_device_info> infos;
    std::size_t playback_count = 0;
    try {
        // This process-wide mutex serialises RtAudio queries across all contexts and devices. Only
        // the enumeration is under it; the publish below takes the context's own mutex.
        const std::scoped_lock lock(miniaudio_standin::rtaudio_query_mutex());
        const std::vector<EnumeratedDevice> playback =
            miniaudio_standin::enumerate_devices(*audio, ma_device_type_playback);
        const std::vector<EnumeratedDevice> capture =
            miniaudio_standin::enumerate_devices(*audio, ma_device_type_capture);
        // This count marks where capture entries begin in the combined vector. For example, 2
        // playback and 3 capture devices give 5 entries: the capture pointer is data()+2 and the
        // capture count is 5-2=3.
        playback_count = playback.size();
        infos.reserve(playback.size() + capture.size());
        append_infos(infos, playback);
        append_infos(infos, capture);
    } catch (const RtAudioError &) {
        return MA_ERROR;
    } catch (const std::bad_alloc &) {
        return MA_OUT_OF_MEMORY;
    }

    const std::scoped_lock lock(backend.mutex);
    backend.infos.swap(infos);
    pContext->playbackDeviceInfoCount = static_cast<ma_uint32>(playback_count);
    pContext->captureDeviceInfoCount = static_cast<ma_uint32>(backend.infos.size() - playback_count);
    // An empty list is published as null, not as data() of an empty vector.
    pContext->pDeviceInfos = backend.infos.empty() ? nullptr : backend.infos.data();

    // Every out-parameter is optional. A direction with no devices gets a null pointer together
    // with its zero count.
    if (ppPlaybackDeviceInfos != nullptr) {
        *ppPlaybackDeviceInfos = pContext->playbackDeviceInfoCount > 0 ? pContext->pDeviceInfos : nullptr;
    }
    if (pPlaybackDeviceCount != nullptr) {
        *pPlaybackDeviceCount = pContext->playbackDeviceInfoCount;
    }
    if (ppCaptureDeviceInfos != nullptr) {
        *ppCaptureDeviceInfos =
            pContext->captureDeviceInfoCount > 0 ? pContext->pDeviceInfos + pContext->playbackDeviceInfoCount : nullptr;
    }
    if (pCaptureDeviceCount != nullptr) {
        *pCaptureDeviceCount = pContext->captureDeviceInfoCount;
    }
    return MA_SUCCESS;
}

} // extern "C"
