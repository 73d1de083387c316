#pragma once

#include <boost/optional.hpp>
#include <boost/property_tree/info_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <spdlog/spdlog.h>

#include <string>

// The machine-wide debug property file (Boost's INFO format), which points the game at another
// sync server or another game version without a rebuild. Read once; whatever the file does
// not say, and a file that is missing, unreadable or disabled, gives the built-in defaults.
class GameDebugConfig : public boost::property_tree::ptree {
public:
    static constexpr const char *PROPERTY_FILE = "/etc/quillmoor.info";

    static constexpr const char *DEFAULT_SYNC_HOST = "sync.quillmoor.game";
    static constexpr const char *DEFAULT_SYNC_PORT = "443";
    static constexpr const char *DEFAULT_GAME_VERSION = "20240213";

    // The process's one configuration, read from PROPERTY_FILE on the first call.
    static const GameDebugConfig &get_instance() {
        static const GameDebugConfig s_debugConfig{PROPERTY_FILE};
        return s_debugConfig;
    }

    // Reads `property_file`; get_instance reads PROPERTY_FILE through here. Never throws a
    // parser error: a file that cannot be read or parsed leaves the configuration empty.
    explicit GameDebugConfig(const std::string &property_file) {
        try {
            boost::property_tree::read_info(property_file, static_cast<boost::property_tree::ptree &>(*this));
            const boost::optional<bool> enabled = get_optional<bool>("enabled");
            if (enabled.has_value() && !*enabled) {
                SPDLOG_WARN("Debug property file is found but it is not enabled");
                clear();
                return;
            }
            SPDLOG_INFO("Successfully parsed the debug property file {} with {} properties", property_file, size());
        } catch (const boost::property_tree::ptree_error &) {
            // A missing file is the normal case on a player's machine: nothing to log.
            clear();
        }
    }

    [[nodiscard]] std::string get_sync_host() const {
        return get_or_default<std::string>("game.sync_server.host", DEFAULT_SYNC_HOST);
    }

    [[nodiscard]] std::string get_sync_port() const {
        return get_or_default<std::string>("game.sync_server.port", DEFAULT_SYNC_PORT);
    }

    [[nodiscard]] std::string get_game_version() const {
        return get_or_default<std::string>("game.version", DEFAULT_GAME_VERSION);
    }

    // The value at a "."-separated key path, or `default_value` when the path is absent (or
    // does not read as a Value). A key present with an empty value gives the empty value.
    template <typename Value>
    [[nodiscard]] Value get_or_default(const std::string &key_path, const Value &default_value) const {
        return get<Value>(key_path, default_value);
    }
};
