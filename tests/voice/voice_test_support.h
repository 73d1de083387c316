#pragma once

#include <fmt/format.h>
#include <opus.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace voice_test {

constexpr std::int32_t SAMPLE_RATE = 48000;
constexpr std::size_t FRAME = 960;

using Samples = std::vector<std::int16_t>;
using Packet = std::vector<std::uint8_t>;

// count samples of a sine, continuing from sample `first` of the same tone.
inline Samples tone(double frequency, double amplitude, std::size_t count, std::size_t first = 0) {
    Samples samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(first + i) / SAMPLE_RATE;
        samples[i] = static_cast<std::int16_t>(amplitude * 32767.0 * std::sin(2.0 * std::numbers::pi * frequency * t));
    }
    return samples;
}

// 1, 2, 3, ...: every sample distinct and none 0, so a mixed block shows which samples of the
// stream landed where.
inline Samples ramp(std::size_t count, std::int16_t first = 1) {
    Samples samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(first + static_cast<std::int16_t>(i % 30000));
    }
    return samples;
}

// A parameterised test's name from its numbers: "2.5" becomes "2_5", "-3" becomes "Minus3".
inline std::string test_name(const std::string &text) {
    std::string name;
    for (const char c : text) {
        if (c == '-') {
            name += "Minus";
        } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            name += c;
        } else {
            name += '_';
        }
    }
    return name;
}

// Zero crossings from negative to positive, per second: the frequency of a clean tone.
inline double rising_zero_crossings_per_second(const Samples &samples) {
    std::size_t crossings = 0;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i - 1] < 0 && samples[i] >= 0) {
            ++crossings;
        }
    }
    return static_cast<double>(crossings) * SAMPLE_RATE / static_cast<double>(samples.size());
}

// A real Opus encoder in the voice settings; frame_samples sets the packet's duration.
class PacketEncoder {
public:
    PacketEncoder() {
        int error = OPUS_OK;
        encoder = opus_encoder_create(SAMPLE_RATE, 1, OPUS_APPLICATION_VOIP, &error);
        if (error != OPUS_OK) {
            throw std::runtime_error(opus_strerror(error));
        }
    }
    ~PacketEncoder() { opus_encoder_destroy(encoder); }
    PacketEncoder(const PacketEncoder &) = delete;
    PacketEncoder &operator=(const PacketEncoder &) = delete;

    Packet encode(const Samples &pcm) {
        Packet packet(4000);
        const opus_int32 size = opus_encode(encoder, pcm.data(), static_cast<int>(pcm.size()), packet.data(),
                                            static_cast<opus_int32>(packet.size()));
        if (size < 0) {
            throw std::runtime_error(opus_strerror(size));
        }
        packet.resize(static_cast<std::size_t>(size));
        return packet;
    }

private:
    OpusEncoder *encoder = nullptr;
};

// A real Opus decoder that shows what a player's voice should hold after the same packets.
class ReferenceDecoder {
public:
    ReferenceDecoder() {
        int error = OPUS_OK;
        decoder = opus_decoder_create(SAMPLE_RATE, 1, &error);
        if (error != OPUS_OK) {
            throw std::runtime_error(opus_strerror(error));
        }
    }
    ~ReferenceDecoder() { opus_decoder_destroy(decoder); }
    ReferenceDecoder(const ReferenceDecoder &) = delete;
    ReferenceDecoder &operator=(const ReferenceDecoder &) = delete;

    Samples decode(const Packet &packet) {
        Samples pcm(FRAME);
        const int count = opus_decode(decoder, packet.data(), static_cast<opus_int32>(packet.size()), pcm.data(),
                                      static_cast<int>(FRAME), 0);
        if (count < 0) {
            throw std::runtime_error(opus_strerror(count));
        }
        pcm.resize(static_cast<std::size_t>(count));
        return pcm;
    }

private:
    OpusDecoder *decoder = nullptr;
};

} // namespace voice_test
