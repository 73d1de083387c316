#pragma once

#include <chrono>
#include <thread>

// Bounds every wait of the tests: a deadline plus a predicate. The limits are generous, so that a
// slow machine is not a failure, yet a hang ends with a failure instead of a stuck run.
namespace test_support {

using Clock = std::chrono::steady_clock;

inline Clock::time_point deadline_in(Clock::duration span) {
    return Clock::now() + span;
}

// Polls `done` until it holds or the deadline passes; answers whether it held.
template <typename Predicate> bool wait_until(Predicate done, Clock::time_point deadline) {
    while (!done()) {
        if (Clock::now() >= deadline) {
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{5});
    }
    return true;
}

template <typename Predicate> bool wait_until(Predicate done, Clock::duration limit) {
    return wait_until(done, deadline_in(limit));
}

} // namespace test_support
