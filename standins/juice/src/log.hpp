#pragma once

#include <juice/juice.h>

#include <fmt/format.h>

#include <string_view>
#include <utility>

namespace juice_standin {

bool log_enabled(juice_log_level_t level);
void log_line(juice_log_level_t level, std::string_view message);

template <typename... Args> void log(juice_log_level_t level, fmt::format_string<Args...> format, Args &&...args) {
    if (log_enabled(level)) {
        log_line(level, fmt::format(format, std::forward<Args>(args)...));
    }
}

// Routes libnice's GLib log domains to the juice log handler and keeps libnice's debug output
// in step with the juice level. Idempotent; call before libnice runs.
void route_libnice_logs();

} // namespace juice_standin
