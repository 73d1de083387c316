#pragma once

#include <string>

namespace juice_standin {

// libnice takes STUN and TURN servers as IP literals only.
class HostResolution {
public:
    // Resolves on the calling thread. IPv4 is preferred: the servers the game is given listen on
    // IPv4, and "localhost" may otherwise resolve to ::1 first.
    static HostResolution resolve(const char *host);

    bool succeeded() const { return error_.empty(); }
    const std::string &address() const { return address_; }
    const std::string &error() const { return error_; }

private:
    HostResolution(std::string address, std::string error);

    std::string address_;
    std::string error_;
};

} // namespace juice_standin
