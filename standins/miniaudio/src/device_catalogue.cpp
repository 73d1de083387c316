/*
 * Builds per-direction device lists from RtAudio and picks single devices out of them.
 * enumerate_devices walks RtAudio's indices and keeps only probed devices that have channels in
 * the requested direction. Each entry stores its RtAudio index beside an id made of the direction
 * and the truncated name. find_device and default_device select one entry from such a list, and
 * find_device matches ids with ma_device_id_equal.
 */
#include "device_catalogue.hpp"

#include <algorithm>
#include <cstring>
#include <string>

extern "C" ma_bool32 ma_device_id_equal(const ma_device_id *pA, const ma_device_id *pB) {
    if (pA == nullptr || pB == nullptr) {
        return MA_FALSE;
    }
    // Compares at most the field's size, and the type must match too. The same name as a playback
    // id and as a capture id are therefore different ids.
    return pA->type == pB->type && std::strncmp(pA->name, pB->name, sizeof pA->name) == 0 ? MA_TRUE : MA_FALSE;
}

namespace miniaudio_standin {
namespace {

// Names longer than the field are cut; the cut name is then the device's id, which still finds
// the device because opening compares ids built the same way.
void copy_name(const std::string &name, char (&field)[MA_MAX_DEVICE_NAME_LENGTH + 1]) {
    // std::string::copy writes no terminator, so the zero fill supplies it. It also leaves
    // trailing bytes equal, so ids built from the same name compare equal.
    std::fill(std::begin(field), std::end(field), '\0');
    name.copy(field, MA_MAX_DEVICE_NAME_LENGTH);
}

} // namespace

std::vector<EnumeratedDevice> enumerate_devices(RtAudio &audio, ma_device_type direction) {
    const bool capture = direction == ma_device_type_capture;
    std::vector<EnumeratedDevice> devices;
    const unsigned int count = audio.getDeviceCount();
    for (unsigned int index = 0; index < count; ++index) {
        const RtAudio::DeviceInfo found = audio.getDeviceInfo(index);
        const unsigned int channels = capture ? found.inputChannels : found.outputChannels;
        // Skipped devices still advance the index, so rtaudio_index stays RtAudio's own index. For
        // example, a capture list may hold indices 1 and 3.
        if (!found.probed || channels == 0) {
            continue;
        }
        EnumeratedDevice device;
        device.rtaudio_index = index;
        device.channels = channels;
        device.preferred_sample_rate = found.preferredSampleRate;
        device.info.id.type = direction;
        copy_name(found.name, device.info.id.name);
        copy_name(found.name, device.info.name);
        device.info.isDefault = (capture ? found.isDefaultInput : found.isDefaultOutput) ? MA_TRUE : MA_FALSE;
        devices.push_back(device);
    }
    return devices;
}

std::optional<EnumeratedDevice> find_device(const std::vector<EnumeratedDevice> &devices, const ma_device_id &id) {
    const auto found = std::find_if(devices.begin(), devices.end(), [&](const EnumeratedDevice &device) {
        return ma_device_id_equal(&device.info.id, &id) == MA_TRUE;
    });
    if (found == devices.end()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<EnumeratedDevice> default_device(const std::vector<EnumeratedDevice> &devices) {
    if (devices.empty()) {
        return std::nullopt;
    }
    const auto flagged = std::find_if(devices.begin(), devices.end(),
                                      [](const EnumeratedDevice &device) { return device.info.isDefault == MA_TRUE; });
    return flagged != devices.end() ? *flagged : devices.front();
}

} // namespace miniaudio_standin
