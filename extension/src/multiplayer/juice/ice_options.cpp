/*
 * Stream output of ICE options and their TURN servers for logs. A TURN password always prints as
 * the fixed mask, never as its value. Servers are comma-separated by a separator that starts
 * empty, and the lower-id flag prints as 1 or 0.
 */
#include "multiplayer/juice/ice_options.h"

namespace {
constexpr const char *MASKED_PASSWORD = "********";
}

std::ostream &operator<<(std::ostream &out, const ICEOptions::TurnServer &server) {
    return out << "TurnServer{Host='" << server.host << "' Port=" << server.port << " Username='" << server.username
               << "' Password='" << MASKED_PASSWORD << "'}";
}

std::ostream &operator<<(std::ostream &out, const ICEOptions &options) {
    out << "ICEOptions{RequestId=" << options.request_id << " PlayerId=" << options.player_id << " StunServer='"
        << options.stun_server_host << ":" << options.stun_server_port << "' TurnServers=[";
    const char *separator = "";
    for (const ICEOptions::TurnServer &server : options.turn_servers) {
        out << separator << server;
        separator = ", ";
    }
    return out << "] LocalIdIsLower=" << (options.local_id_is_lower ? 1 : 0) << "}";
}
