/*
 * Runs coturn as a child process on a loopback port for one test. The constructor makes a
 * temporary folder, then start_on() spawns turnserver with its output logged there and probes the
 * port with STUN until it answers, the child exits, or 15 s pass. stop() ends the child, and the
 * destructor also removes the folder.
 */
#include "turn_server.hpp"

#include "link_timeout.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

// Passed to posix_spawnp so turnserver inherits this process's environment.
extern char **environ;

namespace juice_test {
namespace {

// Owns one IPv4 socket. fd_ is -1 when socket() fails; bind then fails too, so callers treat it as
// an unusable port.
class Socket {
public:
    explicit Socket(int type) : fd_(::socket(AF_INET, type, 0)) {}
    ~Socket() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    Socket(Socket &&) = delete;
    Socket &operator=(Socket &&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

sockaddr_in loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool bind_to(const Socket &socket, uint16_t port) {
    const sockaddr_in address = loopback(port);
    return ::bind(socket.fd(), reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

// A port that is free for both UDP and TCP on 127.0.0.1 now (coturn listens on both). Tests run in
// parallel processes, so each server takes a port the kernel hands out instead of a fixed one.
uint16_t free_loopback_port() {
    // UDP and TCP ports are separate, so a port the kernel picked for UDP may be taken for TCP,
    // and the next attempt picks anew. Both sockets close at the end of the iteration, so another
    // process can still take the port before coturn binds it; the constructor's retries cover
    // that.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const Socket udp(SOCK_DGRAM);
        if (!bind_to(udp, 0)) {
            continue;
        }
        sockaddr_in bound{};
        socklen_t length = sizeof bound;
        ::getsockname(udp.fd(), reinterpret_cast<sockaddr *>(&bound), &length);
        const uint16_t port = ntohs(bound.sin_port);
        const Socket tcp(SOCK_STREAM);
        if (bind_to(tcp, port)) {
            return port;
        }
    }
    throw std::runtime_error("no free loopback port for coturn");
}

// A STUN Binding request (RFC 5389): coturn answers it without credentials once it listens.
bool answers_stun(uint16_t port) {
    const Socket udp(SOCK_DGRAM);
    const sockaddr_in server = loopback(port);
    // A 20-byte header with an empty body; the reply's transaction id is not compared against it.
    std::array<unsigned char, 20> request{0x00, 0x01, 0x00, 0x00, 0x21, 0x12, 0xA4, 0x42, 'q', 'u',
                                          'i',  'l',  'l',  'm',  'o',  'o',  'r',  'p',  'i', 'n'};
    if (::sendto(udp.fd(), request.data(), request.size(), 0, reinterpret_cast<const sockaddr *>(&server),
                 sizeof server) < 0) {
        return false;
    }
    pollfd wait{udp.fd(), POLLIN, 0};
    if (::poll(&wait, 1, 200) != 1) {
        return false;
    }
    std::array<unsigned char, 512> response{};
    const ssize_t received = ::recv(udp.fd(), response.data(), response.size(), 0);
    // Any reply at least a header long whose first two bytes match counts as an answer.
    return received >= 20 && response[0] == 0x01 && response[1] == 0x01;
}

} // namespace

// Tries up to five fresh ports. Each failure means coturn exited or stayed silent for 15 s; after
// the fifth, fail_to_start() throws with the log.
TurnServer::TurnServer(std::string password) : password_(std::move(password)) {
    make_folder();
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (start_on(free_loopback_port())) {
            return;
        }
    }
    fail_to_start();
}

TurnServer::TurnServer(std::string password, uint16_t fixed_port) : password_(std::move(password)) {
    make_folder();
    if (!start_on(fixed_port)) {
        fail_to_start();
    }
}

void TurnServer::make_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "juice-turn-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error(std::string("mkdtemp failed: ") + std::strerror(errno));
    }
    folder_ = pattern;
}

// The log is read before its folder is removed. A throwing constructor never reaches the
// destructor, so the folder has to go here.
void TurnServer::fail_to_start() {
    const std::string log = log_text();
    std::filesystem::remove_all(folder_);
    throw std::runtime_error("coturn did not start; its log:\n" + log);
}

TurnServer::~TurnServer() {
    stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

bool TurnServer::start_on(uint16_t port) {
    const std::string folder = folder_.string();
    // Each server's user database and pid file live in its own folder, so parallel servers do not
    // share them.
    std::vector<std::string> arguments{
        "turnserver",
        "-n",
        "--listening-ip=127.0.0.1",
        "--relay-ip=127.0.0.1",
        "--listening-port=" + std::to_string(port),
        "--min-port=49160",
        "--max-port=49200",
        "--lt-cred-mech",
        "--user=" + std::string(username) + ":" + password_,
        "--realm=" + std::string(realm),
        "--userdb=" + folder + "/turndb",
        "--no-tls",
        "--no-dtls",
        "--no-cli",
        "--allow-loopback-peers",
        "--log-file=stdout",
        "--simple-log",
        "--pidfile=" + folder + "/turn.pid",
    };
    // argv points into arguments, which must outlive posix_spawnp; the list ends with a null
    // pointer.
    std::vector<char *> argv;
    for (std::string &argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const std::string log_path = folder + "/turn.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdout goes to turn.log and stderr is duplicated onto it. Append mode keeps the output of
    // earlier attempts in the same folder for log_text().
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log_path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    const int spawned = posix_spawnp(&pid_, "turnserver", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number instead of setting errno.
    if (spawned != 0) {
        pid_ = -1;
        throw std::runtime_error(std::string("cannot run turnserver (is coturn installed?): ") +
                                 std::strerror(spawned));
    }

    const auto deadline = deadline_in(std::chrono::seconds{15});
    while (Clock::now() < deadline) {
        int status = 0;
        // The child exited before answering, e.g. when the port was taken. Reaping it leaves no
        // zombie, and false lets the constructor try another port.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        if (answers_stun(port)) {
            port_ = port;
            return true;
        }
    }
    stop();
    return false;
}

// SIGTERM first, polled every 20 ms for up to 10 s; then SIGKILL and a blocking wait, so the child
// is always reaped. Setting pid_ to -1 makes a second call return at once.
void TurnServer::stop() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    const auto deadline = deadline_in(std::chrono::seconds{10});
    while (Clock::now() < deadline) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds{20});
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

juice_turn_server_t TurnServer::record(const char *host) const {
    return record_with_password(password_.c_str(), host);
}

juice_turn_server_t TurnServer::record_with_password(const char *password, const char *host) const {
    return juice_turn_server_t{host, username, password, port_};
}

// Reads the whole log file, or yields an empty string when it cannot be opened.
std::string TurnServer::log_text() const {
    const std::ifstream file(folder_ / "turn.log");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

} // namespace juice_test
