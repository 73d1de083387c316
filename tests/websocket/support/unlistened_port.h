#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

// A TCP port on 127.0.0.1 that is bound but not listening, so a connection to it is refused
// at once; held until destruction so that no other test can take it meanwhile.
class UnlistenedPort {
public:
    UnlistenedPort() : descriptor(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        auto *generic = reinterpret_cast<sockaddr *>(&address);
        if (descriptor < 0 || ::bind(descriptor, generic, length) != 0 ||
            ::getsockname(descriptor, generic, &length) != 0) {
            throw std::runtime_error("Cannot bind a TCP port on 127.0.0.1");
        }
        number = std::to_string(ntohs(address.sin_port));
    }
    ~UnlistenedPort() { ::close(descriptor); }

    UnlistenedPort(const UnlistenedPort &) = delete;
    UnlistenedPort &operator=(const UnlistenedPort &) = delete;

    [[nodiscard]] const std::string &port() const { return number; }

private:
    int descriptor;
    std::string number;
};
