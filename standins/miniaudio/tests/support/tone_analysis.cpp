#include "tone_analysis.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstddef>

namespace miniaudio_test {

std::optional<double> zero_crossing_frequency(std::span<const int16_t> samples, double sample_rate) {
    std::optional<std::size_t> first;
    std::size_t last = 0;
    std::size_t crossings = 0;
    for (std::size_t index = 1; index < samples.size(); ++index) {
        if (samples[index - 1] < 0 && samples[index] >= 0) {
            if (!first) {
                first = index;
            }
            last = index;
            ++crossings;
        }
    }
    if (crossings < 2) {
        return std::nullopt;
    }
    const double span_seconds = static_cast<double>(last - *first) / sample_rate;
    return static_cast<double>(crossings - 1) / span_seconds;
}

int peak_of(std::span<const int16_t> samples) {
    int peak = 0;
    for (const int16_t sample : samples) {
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

}  // namespace miniaudio_test
