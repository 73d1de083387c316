#pragma once

#include <juice/juice.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace juice_test {

// A coturn process on 127.0.0.1 for one test: long-term credentials for one user, relaying to
// loopback peers, its user database and pid file in a temporary folder. The constructor returns
// once the server answers STUN on its port; the destructor stops it by its pid.
class TurnServer {
public:
    static constexpr const char *username = "quillmoor";
    static constexpr const char *realm = "quillmoor.test";

    explicit TurnServer(std::string password);
    // On a fixed port, as when the clients' port is built in; fails when the port is taken.
    TurnServer(std::string password, uint16_t fixed_port);
    ~TurnServer();

    TurnServer(const TurnServer &) = delete;
    TurnServer &operator=(const TurnServer &) = delete;
    TurnServer(TurnServer &&) = delete;
    TurnServer &operator=(TurnServer &&) = delete;

    uint16_t port() const { return port_; }
    const std::string &password() const { return password_; }

    // The server as an agent sees it; the record points into this object and `host`.
    juice_turn_server_t record(const char *host = "127.0.0.1") const;
    juice_turn_server_t record_with_password(const char *password, const char *host = "127.0.0.1") const;

    std::string log_text() const;

private:
    void make_folder();
    [[noreturn]] void fail_to_start();
    bool start_on(uint16_t port);
    void stop();

    std::string password_;
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    uint16_t port_ = 0;
};

} // namespace juice_test
