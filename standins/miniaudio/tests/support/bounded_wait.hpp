#pragma once

#include <chrono>
#include <thread>

namespace miniaudio_test {

using Clock = std::chrono::steady_clock;

// Bounds every wait of the tests: generous, so that a slow machine is not a failure, yet a hang
// ends with a failure instead of a stuck run.
inline constexpr std::chrono::seconds audio_timeout{20};

// Polls `done` until it holds or `limit` passes; answers whether it held.
template <typename Predicate> bool wait_until(Predicate done, std::chrono::milliseconds limit = audio_timeout) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() >= deadline) {
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    return true;
}

} // namespace miniaudio_test
