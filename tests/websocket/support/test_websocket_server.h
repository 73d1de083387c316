#pragma once

#include "support/test_certificates.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// How far the server takes the connection it accepts.
enum class ServerHandshake {
    // TLS and WebSocket handshakes, then the session script.
    complete,
    // Accepts TCP and never answers the TLS handshake.
    stall_tls,
    // Completes TLS and never answers the WebSocket upgrade request.
    stall_websocket,
    // Completes TLS and answers the upgrade request with "400 Bad Request".
    reject_upgrade,
};

// Parameterised tests print the step by name.
inline void PrintTo(ServerHandshake handshake, std::ostream *out) {
    switch (handshake) {
        case ServerHandshake::complete:
            *out << "complete";
            return;
        case ServerHandshake::stall_tls:
            *out << "stall_tls";
            return;
        case ServerHandshake::stall_websocket:
            *out << "stall_websocket";
            return;
        case ServerHandshake::reject_upgrade:
            *out << "reject_upgrade";
            return;
    }
    *out << static_cast<int>(handshake);
}

// The client's upgrade request as the server saw it.
struct HandshakeRequest {
    std::string target;
    std::string host;
    std::string user_agent;
    // The negotiated protocol, such as "TLSv1.2".
    std::string tls_version;
};

// One WebSocket frame as it came off the wire.
struct FrameHeader {
    bool fin = false;
    std::uint8_t opcode = 0;
    bool masked = false;
    std::uint64_t payload_size = 0;
};

// The frames of one message, with the message's unmasked payload.
struct RawMessage {
    std::vector<FrameHeader> frames;
    std::string payload;
};

class ServerConnection;

// The accepted connection, as seen by a session script on the server thread. Every operation
// blocks; each raises boost::system::system_error when the connection fails, which ends the
// script (the server expects that and swallows it).
class ServerSession {
public:
    explicit ServerSession(ServerConnection &accepted);

    // Sends one binary message.
    void send(std::string_view bytes);
    // Writes bytes straight onto the TLS stream: hand-made frames, lawful or not.
    void send_raw(std::string_view bytes);
    // Receives one whole message.
    std::string receive();
    // Receives one message by reading its frames straight off the TLS stream.
    RawMessage receive_raw_frames();
    // Starts a normal close and waits for the client's reply.
    void close();
    // Ends the TCP connection without a close frame or TLS shutdown.
    void drop();
    // Waits, reading nothing, until at least `unread_bytes` have arrived, then resets the TCP
    // connection: the client's write in progress and its pending read both fail.
    void reset_once_unread(std::size_t unread_bytes);
    // Keeps the connection open, reading nothing, until the server is destroyed.
    void hold();

private:
    ServerConnection &connection;
};

using SessionScript = std::function<void(ServerSession &)>;

// A TLS WebSocket server on 127.0.0.1 for the tests: listens on an ephemeral port, accepts one
// connection on its own thread and serves it as told. Destroying the server unblocks whatever
// the thread is waiting for and joins it.
class TestWebsocketServer {
public:
    TestWebsocketServer(const ServerIdentity &identity, ServerHandshake how_far, SessionScript session_script = {});
    ~TestWebsocketServer();

    TestWebsocketServer(const TestWebsocketServer &) = delete;
    TestWebsocketServer &operator=(const TestWebsocketServer &) = delete;

    [[nodiscard]] std::string port() const;

    // Ready once the TCP connection has been accepted.
    [[nodiscard]] std::shared_future<void> connection_accepted() const;
    // Ready once the upgrade request has been read.
    [[nodiscard]] std::shared_future<HandshakeRequest> handshake_request() const;

private:
    struct Listener;

    void serve();
    void serve_connection(ServerConnection &connection);

    std::unique_ptr<Listener> listener;
    ServerHandshake handshake;
    SessionScript script;
    std::promise<void> accepted_promise;
    std::shared_future<void> accepted_future;
    std::promise<HandshakeRequest> request_promise;
    std::shared_future<HandshakeRequest> request_future;
    std::string listening_port;

    // Guards the descriptors below and `stopping`, so that the destructor can shut down
    // sockets the server thread is blocked on.
    std::mutex mutex;
    std::condition_variable stopping_changed;
    bool stopping = false;
    int listening_descriptor = -1;
    int connection_descriptor = -1;

    std::thread thread;

    friend class ServerSession;
    friend class ServerConnection;
};
