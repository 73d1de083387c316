#pragma once

#include <boost/optional.hpp>
#include <boost/property_tree/info_parser.hpp>
#include <boost/property_tree/ptree.hpp>
#include <spdlog/spdlog.h>

#include <cstdlib>
#include <string>
#include <string_view>

// The machine-wide debug property file (Boost's INFO format), which points the game at another
// sync server, other ICE servers or another game version without a rebuild. Read once; whatever
// the file does not say, and a file that is missing, unreadable or disabled, gives the built-in
// defaults.
class GameDebugConfig : public boost::property_tree::ptree {
public:
    static constexpr const char *PROPERTY_FILE = "/etc/quillmoor.info";
    // Names a property file read instead of PROPERTY_FILE, so that several game processes on one
    // machine (the end-to-end tests) each get their own.
    static constexpr const char *PROPERTY_FILE_VARIABLE = "QUILLMOOR_DEBUG_CONFIG";

    static constexpr const char *DEFAULT_SYNC_HOST = "sync.quillmoor.game";
    static constexpr const char *DEFAULT_SYNC_PORT = "443";
    static constexpr const char *DEFAULT_GAME_VERSION = "20240213";
    static constexpr const char *DEFAULT_STUN_HOST = "stun.cloudflare.com";
    static constexpr const char *DEFAULT_TURN_HOST = "turn.quillmoor.game";
    static constexpr const char *DEFAULT_TURN_PASSWORD = "N=F7tz0ghx!3u=JAI8k76afGFl.hN1hbd60YH06@Y5a^.WlA-So";
    static_assert(std::string_view{DEFAULT_TURN_PASSWORD}.size() == 51);

    // The process's one configuration, read on the first call from the file that
    // selected_property_file names.
    static const GameDebugConfig &get_instance() {
        static const GameDebugConfig s_debugConfig{selected_property_file()};
        return s_debugConfig;
    }

    // PROPERTY_FILE_VARIABLE's value when it is set and not empty, else PROPERTY_FILE.
    [[nodiscard]] static std::string selected_property_file() {
        const char *const named = std::getenv(PROPERTY_FILE_VARIABLE);
        return named != nullptr && *named != '\0' ? std::string{named} : std::string{PROPERTY_FILE};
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

    [[nodiscard]] std::string get_stun_host() const {
        return get_or_default<std::string>("game.ice.stun_host", DEFAULT_STUN_HOST);
    }

    [[nodiscard]] std::string get_turn_host() const {
        return get_or_default<std::string>("game.ice.turn_host", DEFAULT_TURN_HOST);
    }

    // A secret: callers never log it.
    [[nodiscard]] std::string get_turn_password() const {
        return get_or_default<std::string>("game.ice.turn_password", DEFAULT_TURN_PASSWORD);
    }

    // The value at a "."-separated key path, or `default_value` when the path is absent (or
    // does not read as a Value). A key present with an empty value gives the empty value.
    template <typename Value>
    [[nodiscard]] Value get_or_default(const std::string &key_path, const Value &default_value) const {
        return get<Value>(key_path, default_value);
    }
};
