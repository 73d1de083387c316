/*
 * Lets one log line through per period for each limiter and counts the ones held back; a
 * process-wide generation lets forget_all reset every limiter lazily, on its next admit.
 */
#include "util/log_rate_limiter.h"

#include <limits>

std::atomic<std::uint64_t> LogRateLimiter::generation{0};

LogRateLimiter::LogRateLimiter(Clock::duration limiter_period)
    : period(limiter_period), next_allowed(std::numeric_limits<Clock::rep>::min()),
      seen_generation(generation.load(std::memory_order_relaxed)) {}

void LogRateLimiter::forget_all() {
    generation.fetch_add(1, std::memory_order_relaxed);
}

// With a one-second period, a call at t=0 succeeds and returns 0, one at t=0.5 s returns nullopt
// and raises the held-back count to 1, and one at t=1 s succeeds and returns 1.
std::optional<std::uint64_t> LogRateLimiter::admit(Clock::time_point now) {
    const std::uint64_t current = generation.load(std::memory_order_relaxed);
    if (seen_generation.exchange(current, std::memory_order_relaxed) != current) {
        next_allowed.store(std::numeric_limits<Clock::rep>::min(), std::memory_order_relaxed);
        left_out.store(0, std::memory_order_relaxed);
    }
    const Clock::rep now_ticks = now.time_since_epoch().count();
    Clock::rep allowed_from = next_allowed.load(std::memory_order_relaxed);
    // Of threads racing for the same moment, the one whose exchange succeeds writes the line.
    while (now_ticks >= allowed_from) {
        // A failed exchange reloads allowed_from, so the loop retries only while this moment is
        // still allowed.
        if (next_allowed.compare_exchange_weak(allowed_from, now_ticks + period.count(), std::memory_order_relaxed)) {
            return left_out.exchange(0, std::memory_order_relaxed);
        }
    }
    left_out.fetch_add(1, std::memory_order_relaxed);
    return std::nullopt;
}
