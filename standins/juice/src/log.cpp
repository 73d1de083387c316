/*
 * Keeps the process-wide log level and handler in atomics and sends both juice messages and
 * libnice's GLib log domains through one path. A message is formatted only after log_enabled()
 * passes it; log_line() then gives it to the application's handler if one is set, otherwise prints
 * it to stderr. Each change of level or handler reapplies the routing, which installs the GLib
 * handlers once and sets libnice's debug switch from the current level.
 */
#include "log.hpp"

#include <glib.h>
#include <nice/debug.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>

namespace juice_standin {
namespace {

// Warnings and above are reported until the application sets another level.
std::atomic<juice_log_level_t> current_level{JUICE_LOG_LEVEL_WARN};
std::atomic<juice_log_cb_t> current_handler{nullptr};

constexpr std::array libnice_log_domains{"libnice", "libnice-stun", "libnice-socket", "libnice-pseudotcp"};

const char *level_name(juice_log_level_t level) {
    switch (level) {
        case JUICE_LOG_LEVEL_VERBOSE:
            return "VERBOSE";
        case JUICE_LOG_LEVEL_DEBUG:
            return "DEBUG";
        case JUICE_LOG_LEVEL_INFO:
            return "INFO";
        case JUICE_LOG_LEVEL_WARN:
            return "WARN";
        case JUICE_LOG_LEVEL_ERROR:
            return "ERROR";
        case JUICE_LOG_LEVEL_FATAL:
            return "FATAL";
        case JUICE_LOG_LEVEL_NONE:
            break;
    }
    return "NONE";
}

// The most severe flag is checked first, so a message carrying several level bits gets the highest
// of them; one with none of these bits, such as G_LOG_LEVEL_DEBUG, maps to DEBUG.
juice_log_level_t level_of_glib_message(GLogLevelFlags flags) {
    if ((flags & G_LOG_LEVEL_ERROR) != 0) {
        return JUICE_LOG_LEVEL_FATAL;
    }
    if ((flags & G_LOG_LEVEL_CRITICAL) != 0) {
        return JUICE_LOG_LEVEL_ERROR;
    }
    if ((flags & G_LOG_LEVEL_WARNING) != 0) {
        return JUICE_LOG_LEVEL_WARN;
    }
    if ((flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) != 0) {
        return JUICE_LOG_LEVEL_INFO;
    }
    return JUICE_LOG_LEVEL_DEBUG;
}

void forward_glib_message(const gchar *domain, GLogLevelFlags flags, const gchar *message, gpointer /*unused*/) {
    log(level_of_glib_message(flags), "{}: {}", domain != nullptr ? domain : "glib", message != nullptr ? message : "");
}

// libnice keeps its debug switch apart from GLib's log levels; formatting its many debug
// lines only to drop them would slow every agent down.
void apply_libnice_debug_switch(juice_log_level_t level) {
    // Levels at or below DEBUG turn libnice's debug output on; every higher level, NONE included,
    // turns it off.
    if (level <= JUICE_LOG_LEVEL_DEBUG) {
        nice_debug_enable(TRUE);
    } else {
        nice_debug_disable(TRUE);
    }
}

} // namespace

// NONE itself never passes, so with the level set to NONE no message passes at all.
bool log_enabled(juice_log_level_t level) {
    return level >= current_level.load() && level < JUICE_LOG_LEVEL_NONE;
}

void log_line(juice_log_level_t level, std::string_view message) {
    const std::string text(message);
    // The handler is loaded once, so a concurrent juice_set_log_handler cannot swap it between the
    // check and the call.
    if (const juice_log_cb_t handler = current_handler.load(); handler != nullptr) {
        handler(level, text.c_str());
        return;
    }
    std::fprintf(stderr, "juice %s: %s\n", level_name(level), text.c_str());
}

void route_libnice_logs() {
    static std::once_flag routed;
    // call_once installs the domain handlers a single time even under concurrent calls, while the
    // debug switch below is reapplied on every call so it follows each level change.
    std::call_once(routed, [] {
        for (const char *domain : libnice_log_domains) {
            g_log_set_handler(domain,
                              static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION),
                              forward_glib_message, nullptr);
        }
    });
    apply_libnice_debug_switch(current_level.load());
}

} // namespace juice_standin

extern "C" {

void juice_set_log_level(juice_log_level_t level) {
    juice_standin::current_level.store(level);
    juice_standin::route_libnice_logs();
}

void juice_set_log_handler(juice_log_cb_t cb) {
    juice_standin::current_handler.store(cb);
    juice_standin::route_libnice_logs();
}

} // extern "C"
