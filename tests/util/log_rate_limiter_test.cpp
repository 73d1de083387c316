#include "util/log_rate_limiter.h"
#include "util/token_bucket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = LogRateLimiter::Clock;

// One line a period: the first passes, the rest of the period is counted, and the first line
// after it says how many were left out.
TEST(LogRateLimiter, LetsOneLineThroughPerPeriodAndCountsTheRest) {
    LogRateLimiter limiter(1s);
    const Clock::time_point start{10s};
    struct Step {
        Clock::duration at;
        std::optional<std::uint64_t> expected;
    };
    const Step steps[] = {
        {0ms, 0},              // the first line
        {1ms, std::nullopt},   // left out
        {999ms, std::nullopt}, // left out
        {1000ms, 2},           // a second later: through, with the two left out
        {1500ms, std::nullopt},
        {5000ms, 1},           // after a quiet spell: the one left out
        {5001ms, std::nullopt},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(step.at).count());
        EXPECT_EQ(limiter.admit(start + step.at), step.expected);
    }
}

// Threads racing at one moment: exactly one writes; the others are all counted.
TEST(LogRateLimiter, OfThreadsRacingExactlyOneLineGetsThrough) {
    LogRateLimiter limiter(1h);
    std::atomic<int> through{0};
    std::vector<std::jthread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&] {
            for (int line = 0; line < 1000; ++line) {
                through += limiter.admit().has_value() ? 1 : 0;
            }
        });
    }
    threads.clear();
    EXPECT_EQ(through.load(), 1);
}

TEST(TokenBucket, StartsFullAndRefillsAtItsRateUpToItsBurst) {
    TokenBucket bucket(2.0, 3.0);
    int taken = 0;
    while (bucket.try_take()) {
        ++taken;
    }
    EXPECT_EQ(taken, 3);

    bucket.refill(0.5); // one token
    EXPECT_TRUE(bucket.try_take());
    EXPECT_FALSE(bucket.try_take());

    bucket.refill(100.0); // never beyond the burst
    taken = 0;
    while (bucket.try_take()) {
        ++taken;
    }
    EXPECT_EQ(taken, 3);

    // A broken delta earns nothing.
    bucket.refill(-1.0);
    bucket.refill(std::numeric_limits<double>::infinity());
    bucket.refill(std::numeric_limits<double>::quiet_NaN());
    EXPECT_FALSE(bucket.try_take());
}

} // namespace
