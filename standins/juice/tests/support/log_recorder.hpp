#pragma once

#include <juice/juice.h>

#include <string>
#include <string_view>
#include <vector>

namespace juice_test {

struct LogLine {
    juice_log_level_t level;
    std::string message;
};

// Installs itself as the process-wide juice log handler at the given level for its lifetime, then
// restores the defaults (warn, stderr). One at a time.
class LogRecorder {
public:
    explicit LogRecorder(juice_log_level_t level);
    ~LogRecorder();

    LogRecorder(const LogRecorder &) = delete;
    LogRecorder &operator=(const LogRecorder &) = delete;
    LogRecorder(LogRecorder &&) = delete;
    LogRecorder &operator=(LogRecorder &&) = delete;

    std::vector<LogLine> lines() const;
    bool contains(juice_log_level_t level, std::string_view text) const;
    std::size_t count_at(juice_log_level_t level) const;

private:
    static void record(juice_log_level_t level, const char *message);
};

} // namespace juice_test
