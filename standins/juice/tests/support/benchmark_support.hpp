#pragma once

// What the link benchmarks of the raw agents and of the library's transport share. Header-only:
// juice_test_support itself does not link Google Benchmark, only the benchmarks do.
#include "link_timeout.hpp"
#include "loopback_network.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace juice_test {

// Marks the benchmark skipped, with the reason, unless the process runs in a loopback-only
// network namespace; its caller then returns at once.
inline bool skipped_outside_loopback(benchmark::State &state) {
    if (const std::string reason = why_not_loopback_only(); !reason.empty()) {
        state.SkipWithError(("needs a network namespace with only loopback: " + reason).c_str());
        return true;
    }
    return false;
}

// The two phases of setting up a link, summed over the iterations and reported per iteration:
// gathering (from the start to both descriptions ready) and checks (from the descriptions
// applied to both ends linked).
class LinkSetUpPhases {
public:
    void add(Clock::time_point started, Clock::time_point gathered, Clock::time_point linked) {
        gathering_ms += milliseconds_between(started, gathered);
        checks_ms += milliseconds_between(gathered, linked);
    }

    void report(benchmark::State &state) const {
        state.counters["gathering_ms"] = benchmark::Counter(gathering_ms, benchmark::Counter::kAvgIterations);
        state.counters["checks_ms"] = benchmark::Counter(checks_ms, benchmark::Counter::kAvgIterations);
    }

private:
    static double milliseconds_between(Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    }

    double gathering_ms = 0;
    double checks_ms = 0;
};

// A round-trip benchmark sends one payload of state.range(0) bytes an iteration.
inline std::string round_trip_payload(const benchmark::State &state) {
    return std::string(static_cast<std::size_t>(state.range(0)), 'q');
}

// The payload travels there and back: each iteration moves it twice.
inline void count_round_trip_bytes(benchmark::State &state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0) * 2);
}

} // namespace juice_test
