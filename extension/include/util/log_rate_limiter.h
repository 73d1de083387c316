#pragma once

#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

// Lets one log line of a kind through per period and counts the ones it holds back, so that
// what a peer sends cannot fill a disk through the log. One limiter per call site (see
// SPDLOG_PEER_WARN); any thread.
class LogRateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration DEFAULT_PERIOD = std::chrono::seconds(1);

    explicit LogRateLimiter(Clock::duration period = DEFAULT_PERIOD);

    // The number of lines left out since the last one let through, when this one may be
    // written now; empty when it is to be left out.
    std::optional<std::uint64_t> admit(Clock::time_point now = Clock::now());

    // Every limiter lets its next line through and forgets what it held back, as in a fresh
    // process (tests that run many cases in one process start each case this way).
    static void forget_all();

private:
    static std::atomic<std::uint64_t> generation;

    const Clock::duration period;
    // Clock ticks of the next moment a line may pass; the minimum before the first.
    std::atomic<Clock::rep> next_allowed;
    std::atomic<std::uint64_t> left_out{0};
    // The generation this limiter's state belongs to.
    std::atomic<std::uint64_t> seen_generation;
};

// Warnings, errors and critical lines caused by what peers send: at most one line per call site
// per second, the line after a quiet spell telling how many were left out.
#define QUILLMOOR_RATE_LIMITED_LOG(log_macro, format, ...)                                                          \
    do {                                                                                                            \
        static LogRateLimiter quillmoor_log_limiter_;                                                               \
        if (const auto quillmoor_left_out_ = quillmoor_log_limiter_.admit()) {                                      \
            if (*quillmoor_left_out_ == 0) {                                                                        \
                log_macro(format __VA_OPT__(, ) __VA_ARGS__);                                                       \
            } else {                                                                                                \
                log_macro(format " ({} lines like this left out)" __VA_OPT__(, ) __VA_ARGS__, *quillmoor_left_out_); \
            }                                                                                                       \
        }                                                                                                           \
    } while (false)

#define SPDLOG_PEER_WARN(format, ...) QUILLMOOR_RATE_LIMITED_LOG(SPDLOG_WARN, format __VA_OPT__(, ) __VA_ARGS__)
#define SPDLOG_PEER_ERROR(format, ...) QUILLMOOR_RATE_LIMITED_LOG(SPDLOG_ERROR, format __VA_OPT__(, ) __VA_ARGS__)
#define SPDLOG_PEER_CRITICAL(format, ...) QUILLMOOR_RATE_LIMITED_LOG(SPDLOG_CRITICAL, format __VA_OPT__(, ) __VA_ARGS__)
