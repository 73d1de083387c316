#pragma once

#include <chrono>

namespace juice_test {

using Clock = std::chrono::steady_clock;

// Bounds every wait of the tests: generous, so that a slow machine is not a failure, yet a hang
// ends with a failure instead of a stuck run.
inline Clock::time_point deadline_in(std::chrono::seconds span) {
    return Clock::now() + span;
}

inline constexpr std::chrono::seconds link_timeout{30};

} // namespace juice_test
