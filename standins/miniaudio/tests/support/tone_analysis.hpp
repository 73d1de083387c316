#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace miniaudio_test {

// The frequency of a steady tone from its rising zero crossings: the number of whole periods
// between the first and the last crossing over the time they span. None with fewer than two
// crossings.
std::optional<double> zero_crossing_frequency(std::span<const int16_t> samples, double sample_rate);

// The frequency of a tone from the median time between its rising zero crossings (placed between
// samples by linear interpolation): a few gaps, such as a frame that came late over the network,
// do not move it. None with fewer than three crossings.
std::optional<double> median_crossing_frequency(std::span<const int16_t> samples, double sample_rate);

// The largest absolute sample.
int peak_of(std::span<const int16_t> samples);

} // namespace miniaudio_test
