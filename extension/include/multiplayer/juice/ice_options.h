#pragma once

#include <fmt/ostream.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// The description of one ICE stream to a remote player.
struct ICEOptions {
    struct TurnServer {
        std::string host;
        std::uint16_t port = 0;
        std::string username;
        // A credential: the text forms below never show it.
        std::string password;
    };

    // The ICE request id the sync server gave this set-up.
    std::int64_t request_id = 0;
    // The remote player the stream connects to.
    std::int64_t player_id = 0;
    std::string stun_server_host;
    std::uint16_t stun_server_port = 0;
    // Tried in order.
    std::vector<TurnServer> turn_servers;
    // The local player's id is smaller than player_id.
    bool local_id_is_lower = false;
};

// Text forms for logs, with every TURN password masked.
std::ostream &operator<<(std::ostream &out, const ICEOptions::TurnServer &server);
std::ostream &operator<<(std::ostream &out, const ICEOptions &options);

template <> struct fmt::formatter<ICEOptions::TurnServer> : fmt::ostream_formatter {};
template <> struct fmt::formatter<ICEOptions> : fmt::ostream_formatter {};
