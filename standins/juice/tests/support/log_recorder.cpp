/*
 * Collects juice log lines into one process-wide list for tests. The constructor empties the list
 * and installs record() as the handler; record() appends each line, and lines(), contains() and
 * count_at() read the list, all under the same mutex.
 */
#include "log_recorder.hpp"

#include <algorithm>
#include <mutex>

namespace juice_test {
namespace {

// File-scope because record() is a plain static handler with no user pointer; the mutex guards the
// list between the handler and readers on other threads.
std::mutex recorded_mutex;
std::vector<LogLine> recorded;

} // namespace

// Clearing first means a recorder sees only lines logged during its own lifetime, not those left
// by an earlier one.
LogRecorder::LogRecorder(juice_log_level_t level) {
    {
        const std::lock_guard lock(recorded_mutex);
        recorded.clear();
    }
    juice_set_log_handler(&LogRecorder::record);
    juice_set_log_level(level);
}

LogRecorder::~LogRecorder() {
    juice_set_log_level(JUICE_LOG_LEVEL_WARN);
    juice_set_log_handler(nullptr);
}

std::vector<LogLine> LogRecorder::lines() const {
    const std::lock_guard lock(recorded_mutex);
    return recorded;
}

bool LogRecorder::contains(juice_log_level_t level, std::string_view text) const {
    const std::lock_guard lock(recorded_mutex);
    return std::any_of(recorded.begin(), recorded.end(), [&](const LogLine &line) {
        return line.level == level && line.message.find(text) != std::string::npos;
    });
}

std::size_t LogRecorder::count_at(juice_log_level_t level) const {
    const std::lock_guard lock(recorded_mutex);
    return static_cast<std::size_t>(
        std::count_if(recorded.begin(), recorded.end(), [level](const LogLine &line) { return line.level == level; }));
}

void LogRecorder::record(juice_log_level_t level, const char *message) {
    const std::lock_guard lock(recorded_mutex);
    recorded.push_back({level, message});
}

} // namespace juice_test
