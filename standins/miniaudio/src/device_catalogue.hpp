#pragma once

#include <miniaudio.h>

#include <RtAudio.h>

#include <optional>
#include <vector>

namespace miniaudio_standin {

// One device of one direction as RtAudio lists it right now. RtAudio's index is valid only for
// the RtAudio object that enumerated it; the id (name and direction) is what callers keep.
struct EnumeratedDevice {
    unsigned int rtaudio_index = 0;
    ma_device_info info{};
    unsigned int channels = 0;
    unsigned int preferred_sample_rate = 0;
};

// The devices of one direction, in RtAudio's order. Devices RtAudio could not probe are left
// out. Callers hold rtaudio_query_mutex(); RtAudio may throw RtAudioError.
std::vector<EnumeratedDevice> enumerate_devices(RtAudio &audio, ma_device_type direction);

// The first device whose id equals `id` (names shared by two devices resolve to the first).
std::optional<EnumeratedDevice> find_device(const std::vector<EnumeratedDevice> &devices, const ma_device_id &id);

// The first device flagged as the system default, else the first device.
std::optional<EnumeratedDevice> default_device(const std::vector<EnumeratedDevice> &devices);

} // namespace miniaudio_standin
