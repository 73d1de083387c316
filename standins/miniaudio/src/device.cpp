// Devices: each open device finds its RtAudio device again by id and streams on its own
// RtAudio object, so RtAudio's changing indices never leak out.
#include "device_catalogue.hpp"
#include "device_stream.hpp"
#include "formats.hpp"
#include "rtaudio_backend.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <vector>

using miniaudio_standin::DeviceStream;
using miniaudio_standin::EnumeratedDevice;
using miniaudio_standin::StreamRequest;

// Owned through ma_device::pBackend: open_device creates it and ma_device_uninit deletes it. The
// stream keeps a reference to the ma_device it was built with and always passes that address to
// the data callback.
struct ma_device_backend {
    ma_device_backend(ma_device &device, std::unique_ptr<RtAudio> audio) : stream(device, std::move(audio)) {}

    DeviceStream stream;
};

namespace {

// Chosen when the config leaves the format unknown.
constexpr ma_format unspecified_format_choice = ma_format_f32;
constexpr unsigned int fallback_sample_rate = 48000;
constexpr unsigned int default_period_milliseconds = 10;
constexpr unsigned int default_most_channels = 2;

// Only single-direction devices are accepted. Duplex and loopback are recognised but refused, and
// any other type value is invalid. A missing data callback is rejected first.
ma_result check_config(const ma_device_config &config) {
    if (config.dataCallback == nullptr) {
        return MA_INVALID_ARGS;
    }
    switch (config.deviceType) {
        case ma_device_type_capture:
        case ma_device_type_playback:
            return MA_SUCCESS;
        case ma_device_type_duplex:
        case ma_device_type_loopback:
            return MA_DEVICE_TYPE_NOT_SUPPORTED;
        default:
            return MA_INVALID_ARGS;
    }
}

// With a context, its earlier backend choice is reused without probing again. Without one, the
// default list is searched the way ma_context_init does.
std::optional<RtAudio::Api> api_for(const ma_context *context) {
    if (context != nullptr) {
        return miniaudio_standin::rtaudio_api_of(context->backend);
    }
    return miniaudio_standin::first_usable_api(miniaudio_standin::default_backends);
}

// A frame count wins over milliseconds. Example: at 48000 Hz with neither set, 10 ms gives
// 48000*10/1000 = 480 frames. The max keeps at least one frame, e.g. 50 Hz at 10 ms computes 0 and
// becomes 1.
unsigned int period_frames_for(const ma_device_config &config, unsigned int sample_rate) {
    if (config.periodSizeInFrames > 0) {
        return config.periodSizeInFrames;
    }
    const unsigned int milliseconds =
        config.periodSizeInMilliseconds > 0 ? config.periodSizeInMilliseconds : default_period_milliseconds;
    return std::max(1u, sample_rate * milliseconds / 1000);
}

StreamRequest request_for(const ma_device_config &config, const ma_device_config_stream &side,
                          const EnumeratedDevice &device, ma_format format, RtAudioFormat rtaudio_format) {
    StreamRequest request;
    request.direction = config.deviceType;
    request.rtaudio_index = device.rtaudio_index;
    request.format = format;
    request.rtaudio_format = rtaudio_format;
    // Without a requested count, the device's channels are capped at two: a 6-channel device opens
    // with 2, a mono device with 1.
    request.channels = side.channels > 0 ? side.channels : std::min(device.channels, default_most_channels);
    // Sample rate precedence is the config, then the device's preferred rate, then 48000. The
    // period is derived from whichever rate wins.
    request.sample_rate = config.sampleRate > 0              ? config.sampleRate
                          : device.preferred_sample_rate > 0 ? device.preferred_sample_rate
                                                             : fallback_sample_rate;
    request.period_frames = period_frames_for(config, request.sample_rate);
    request.periods = config.periods;
    request.pre_silence_output = config.noPreSilencedOutputBuffer == 0;
    return request;
}

// Fills only the side of the direction being opened; the other side stays as ma_device_init zeroed
// it. It runs before the stream exists, so the callback fields are set by the time RtAudio can
// call back.
void describe(ma_device &device, ma_context *context, const ma_device_config &config, const EnumeratedDevice &found,
              const StreamRequest &request) {
    device.pContext = context;
    device.type = config.deviceType;
    device.sampleRate = request.sample_rate;
    device.onData = config.dataCallback;
    device.pUserData = config.pUserData;
    ma_device_stream &side = config.deviceType == ma_device_type_capture ? device.capture : device.playback;
    side.id = found.info.id;
    // Copies the whole fixed-size array, including the zero padding copy_name wrote.
    std::copy(std::begin(found.info.name), std::end(found.info.name), std::begin(side.name));
    side.format = request.format;
    side.channels = request.channels;
}

// The format is checked before any RtAudio work. One fresh RtAudio object both enumerates and
// streams, so the index found here belongs to the object that opens the stream.
ma_result open_device(ma_context *context, const ma_device_config &config, ma_device &device) {
    const bool capture = config.deviceType == ma_device_type_capture;
    const ma_device_config_stream &side = capture ? config.capture : config.playback;
    const ma_format format = side.format == ma_format_unknown ? unspecified_format_choice : side.format;
    const std::optional<RtAudioFormat> rtaudio_format = miniaudio_standin::rtaudio_format_of(format);
    if (!rtaudio_format) {
        return MA_FORMAT_NOT_SUPPORTED;
    }
    const std::optional<RtAudio::Api> api = api_for(context);
    if (!api) {
        return MA_NO_BACKEND;
    }
    std::unique_ptr<RtAudio> audio = miniaudio_standin::open_rtaudio(*api);
    if (!audio) {
        return MA_FAILED_TO_INIT_BACKEND;
    }
    if (!miniaudio_standin::device_list_is_current(*api)) {
        return MA_NO_BACKEND;
    }

    // The lock stays held to the end of the function, through the stream open. No other RtAudio
    // query runs between finding the index and opening it.
    const std::scoped_lock lock(miniaudio_standin::rtaudio_query_mutex());
    std::vector<EnumeratedDevice> devices;
    try {
        devices = miniaudio_standin::enumerate_devices(*audio, config.deviceType);
    } catch (const RtAudioError &) {
        // Exceptions other than RtAudioError pass out to ma_device_init, which turns bad_alloc
        // into MA_OUT_OF_MEMORY.
        return MA_FAILED_TO_INIT_BACKEND;
    }
    // With an id, only an exact id match is accepted. Without one, the default-flagged device is
    // used, or else the first device.
    const std::optional<EnumeratedDevice> found = side.pDeviceID != nullptr
                                                      ? miniaudio_standin::find_device(devices, *side.pDeviceID)
                                                      : miniaudio_standin::default_device(devices);
    if (!found) {
        return MA_NO_DEVICE;
    }
    const StreamRequest request = request_for(config, side, *found, format, *rtaudio_format);
    describe(device, context, config, *found, request);

    // If opening fails, the unique_ptr deletes the backend, and the stream's destructor closes
    // anything RtAudio left open.
    auto backend = std::make_unique<ma_device_backend>(device, std::move(audio));
    unsigned int period_frames = 0;
    const ma_result opened = backend->stream.open(request, period_frames);
    if (opened != MA_SUCCESS) {
        return opened;
    }
    (capture ? device.capture : device.playback).internalPeriodSizeInFrames = period_frames;
    // Ownership passes to the device only once the stream is open.
    device.pBackend = backend.release();
    return MA_SUCCESS;
}

} // namespace

extern "C" {

ma_device_config ma_device_config_init(ma_device_type deviceType) {
    ma_device_config config{};
    config.deviceType = deviceType;
    return config;
}

// The device is zeroed before the context check, so every failure return leaves it uninitialised.
// A null context means the default backends are searched; a context with a null pBackend is
// rejected.
ma_result ma_device_init(ma_context *pContext, const ma_device_config *pConfig, ma_device *pDevice) {
    if (pConfig == nullptr || pDevice == nullptr) {
        return MA_INVALID_ARGS;
    }
    *pDevice = ma_device{};
    if (pContext != nullptr && pContext->pBackend == nullptr) {
        return MA_INVALID_ARGS;
    }
    const ma_result checked = check_config(*pConfig);
    if (checked != MA_SUCCESS) {
        return checked;
    }
    // Stays MA_OUT_OF_MEMORY only if open_device throws bad_alloc.
    ma_result result = MA_OUT_OF_MEMORY;
    try {
        result = open_device(pContext, *pConfig, *pDevice);
    } catch (const std::bad_alloc &) {
        result = MA_OUT_OF_MEMORY;
    }
    // Clears fields that describe() filled before a later step failed.
    if (result != MA_SUCCESS) {
        *pDevice = ma_device{};
    }
    return result;
}

void ma_device_uninit(ma_device *pDevice) {
    if (pDevice == nullptr || pDevice->pBackend == nullptr) {
        return;
    }
    // The stream's destructor stops and closes RtAudio before the struct is zeroed. A device
    // without a backend returns early.
    delete pDevice->pBackend;
    *pDevice = ma_device{};
}

ma_result ma_device_start(ma_device *pDevice) {
    if (pDevice == nullptr) {
        return MA_INVALID_ARGS;
    }
    // A null pointer is an argument error, while a zeroed device reports that it was never
    // initialised.
    if (pDevice->pBackend == nullptr) {
        return MA_DEVICE_NOT_INITIALIZED;
    }
    return pDevice->pBackend->stream.start();
}

ma_result ma_device_stop(ma_device *pDevice) {
    if (pDevice == nullptr) {
        return MA_INVALID_ARGS;
    }
    if (pDevice->pBackend == nullptr) {
        return MA_DEVICE_NOT_INITIALIZED;
    }
    return pDevice->pBackend->stream.stop();
}

ma_device_state ma_device_get_state(const ma_device *pDevice) {
    if (pDevice == nullptr || pDevice->pBackend == nullptr) {
        return ma_device_state_uninitialized;
    }
    // Reads the stream's atomic state without taking its control mutex.
    return pDevice->pBackend->stream.state();
}

ma_bool32 ma_device_is_started(const ma_device *pDevice) {
    return ma_device_get_state(pDevice) == ma_device_state_started ? MA_TRUE : MA_FALSE;
}

} // extern "C"
