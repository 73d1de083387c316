/*
 * Estimates a tone's frequency from the points where the samples rise through zero, and measures
 * its peak. Both frequency functions share one crossing finder. The first averages over the whole
 * span between the first and last crossing. The second takes the median period, so a few stray
 * gaps do not move the result.
 */
#include "tone_analysis.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <vector>

namespace miniaudio_test {

namespace {

// Where the signal rises through zero, in samples, placed between the two samples around each
// crossing by linear interpolation.
std::vector<double> rising_zero_crossings(std::span<const int16_t> samples) {
    std::vector<double> crossings;
    for (std::size_t index = 1; index < samples.size(); ++index) {
        const double before = samples[index - 1];
        const double after = samples[index];
        if (before < 0 && after >= 0) {
            // Example: before -100 and after 300 at index 10 give 9 + (-100)/(-400) = 9.25. Here
            // before < 0 <= after, so the divisor is never zero.
            crossings.push_back(static_cast<double>(index - 1) + before / (before - after));
        }
    }
    return crossings;
}

} // namespace

std::optional<double> zero_crossing_frequency(std::span<const int16_t> samples, double sample_rate) {
    const std::vector<double> crossings = rising_zero_crossings(samples);
    if (crossings.size() < 2) {
        return std::nullopt;
    }
    // Example: 221 crossings from 10.0 to 48010.0 at 48000 Hz span 1 s, which gives 220 periods
    // per second, or 220 Hz.
    const double span_seconds = (crossings.back() - crossings.front()) / sample_rate;
    return static_cast<double>(crossings.size() - 1) / span_seconds;
}

std::optional<double> median_crossing_frequency(std::span<const int16_t> samples, double sample_rate) {
    const std::vector<double> crossings = rising_zero_crossings(samples);
    if (crossings.size() < 3) {
        return std::nullopt;
    }
    std::vector<double> periods(crossings.size() - 1);
    for (std::size_t index = 0; index < periods.size(); ++index) {
        periods[index] = crossings[index + 1] - crossings[index];
    }
    // With an even number of periods, this picks the upper of the two middle ones, not their mean.
    const auto middle = periods.begin() + static_cast<std::ptrdiff_t>(periods.size() / 2);
    // Only a partial ordering is done: the median lands at middle, and the rest stay unsorted.
    std::nth_element(periods.begin(), middle, periods.end());
    return sample_rate / *middle;
}

int peak_of(std::span<const int16_t> samples) {
    int peak = 0;
    for (const int16_t sample : samples) {
        // The sample is widened to int first, so -32768 gives 32768 instead of overflowing int16.
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    }
    return peak;
}

} // namespace miniaudio_test
