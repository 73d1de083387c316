/*
 * Runs a one-connection TLS WebSocket server for tests on a background thread. The constructor
 * builds the Listener, records its port and descriptor, then starts serve(), which accepts one
 * socket, records its descriptor under the mutex, wraps it in a ServerConnection and takes the
 * handshake as far as `handshake` says before running the script through a ServerSession. The
 * destructor sets `stopping`, shuts down both descriptors to unblock any blocking call, wakes
 * `hold` waiters and joins. Any boost::system::system_error ends the session quietly.
 */
#include "support/test_websocket_server.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <openssl/ssl.h>

#include <sys/socket.h>

#include <array>
#include <chrono>
#include <optional>
#include <utility>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

struct TestWebsocketServer::Listener {
    explicit Listener(const ServerIdentity &identity) {
        ssl_context.use_certificate_chain(net::buffer(identity.certificate_chain_pem));
        ssl_context.use_private_key(net::buffer(identity.private_key_pem), net::ssl::context::pem);
        acceptor.open(tcp::v4());
        // Port 0 lets the kernel pick a free port, which the server constructor reads back through
        // local_endpoint().
        acceptor.bind({net::ip::make_address_v4("127.0.0.1"), 0});
        acceptor.listen();
    }

    // Declared before `acceptor`, which is built from it, so it must stay first.
    net::io_context ioc;
    // Offers every protocol version it has, so that the client's limit to TLS 1.2 shows.
    net::ssl::context ssl_context{net::ssl::context::tls_server};
    tcp::acceptor acceptor{ioc};
};

class ServerConnection {
public:
    using Stream = websocket::stream<net::ssl::stream<tcp::socket>>;

    ServerConnection(TestWebsocketServer &owner, tcp::socket socket, net::ssl::context &ssl_context)
        : server(owner), stream(std::move(socket), ssl_context) {}

    // Closes with a TCP reset, and tells the destructor that the descriptor is gone.
    void reset() {
        // A zero linger makes close() send a TCP reset instead of a FIN.
        auto &socket = beast::get_lowest_layer(stream);
        socket.set_option(net::socket_base::linger(true, 0));
        std::lock_guard lock{server.mutex};
        // Marked -1 before close(), under the mutex, so the destructor never shuts down a
        // descriptor number the system may hand out again.
        server.connection_descriptor = -1;
        socket.close();
    }

    [[nodiscard]] bool stopping() {
        std::lock_guard lock{server.mutex};
        return server.stopping;
    }

    void hold() {
        std::unique_lock lock{server.mutex};
        // The predicate covers spurious wakeups and the case where `stopping` was already set
        // before the wait began.
        server.stopping_changed.wait(lock, [this] { return server.stopping; });
    }

    TestWebsocketServer &server;
    Stream stream;
};

ServerSession::ServerSession(ServerConnection &accepted) : connection(accepted) {}

void ServerSession::send(std::string_view bytes) {
    connection.stream.binary(true);
    connection.stream.write(net::buffer(bytes.data(), bytes.size()));
}

void ServerSession::send_raw(std::string_view bytes) {
    // Bypasses WebSocket framing, so the bytes reach the client exactly as given.
    net::write(connection.stream.next_layer(), net::buffer(bytes.data(), bytes.size()));
}

std::string ServerSession::receive() {
    beast::flat_buffer buffer;
    connection.stream.read(buffer);
    return beast::buffers_to_string(buffer.data());
}

RawMessage ServerSession::receive_raw_frames() {
    auto &tls = connection.stream.next_layer();
    RawMessage message;
    FrameHeader frame;
    do {
        std::array<std::uint8_t, 2> start{};
        net::read(tls, net::buffer(start));
        frame.fin = (start[0] & 0x80U) != 0;
        frame.opcode = start[0] & 0x0FU;
        frame.masked = (start[1] & 0x80U) != 0;
        frame.payload_size = start[1] & 0x7FU;
        // 126 and 127 are markers for an extended length. For example, 126 followed by 0x10 0x00
        // folds to (0x10 << 8) | 0x00 = 4096.
        if (frame.payload_size >= 126) {
            // 16-bit or 64-bit length in network order.
            const std::size_t length_bytes = frame.payload_size == 126 ? 2 : 8;
            std::array<std::uint8_t, 8> length{};
            net::read(tls, net::buffer(length.data(), length_bytes));
            frame.payload_size = 0;
            for (std::size_t i = 0; i < length_bytes; ++i) {
                frame.payload_size = (frame.payload_size << 8U) | length[i];
            }
        }
        // Left at zero for an unmasked frame, so the XOR below leaves its payload unchanged.
        std::array<std::uint8_t, 4> mask{};
        if (frame.masked) {
            net::read(tls, net::buffer(mask));
        }
        std::string payload(frame.payload_size, '\0');
        net::read(tls, net::buffer(payload));
        for (std::size_t i = 0; i < payload.size(); ++i) {
            payload[i] = static_cast<char>(static_cast<std::uint8_t>(payload[i]) ^ mask[i % 4]);
        }
        message.payload += payload;
        message.frames.push_back(frame);
    } while (!frame.fin);
    return message;
}

void ServerSession::close() {
    connection.stream.close(websocket::close_code::normal);
}

void ServerSession::drop() {
    auto &socket = beast::get_lowest_layer(connection.stream);
    // Sends a FIN but no close frame or TLS close_notify, and leaves the descriptor open.
    socket.shutdown(tcp::socket::shutdown_both);
}

void ServerSession::reset_once_unread(std::size_t unread_bytes) {
    auto &socket = beast::get_lowest_layer(connection.stream);
    net::socket_base::bytes_readable unread;
    // Polls the unread byte count (FIONREAD) every millisecond. It gives up without resetting once
    // the server is stopping, so a client that never sends enough cannot block destruction.
    for (socket.io_control(unread); unread.get() < unread_bytes; socket.io_control(unread)) {
        if (connection.stopping()) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    connection.reset();
}

void ServerSession::hold() {
    connection.hold();
}

TestWebsocketServer::TestWebsocketServer(const ServerIdentity &identity, ServerHandshake how_far,
                                         SessionScript session_script)
    : listener(std::make_unique<Listener>(identity)), handshake(how_far), script(std::move(session_script)),
      accepted_future(accepted_promise.get_future().share()), request_future(request_promise.get_future().share()),
      listening_port(std::to_string(listener->acceptor.local_endpoint().port())),
      listening_descriptor(listener->acceptor.native_handle()) {
    thread = std::thread([this] { serve(); });
}

TestWebsocketServer::~TestWebsocketServer() {
    {
        std::lock_guard lock{mutex};
        // Set under the mutex so serve() sees it either before or after recording its descriptor,
        // never in between.
        stopping = true;
        // Wakes a blocked accept, read or write; the descriptors stay open until the thread
        // closes them, so no other socket can have taken their numbers.
        ::shutdown(listening_descriptor, SHUT_RDWR);
        if (connection_descriptor >= 0) {
            ::shutdown(connection_descriptor, SHUT_RDWR);
        }
    }
    stopping_changed.notify_all();
    thread.join();
}

std::string TestWebsocketServer::port() const {
    return listening_port;
}

std::shared_future<void> TestWebsocketServer::connection_accepted() const {
    return accepted_future;
}

std::shared_future<HandshakeRequest> TestWebsocketServer::handshake_request() const {
    return request_future;
}

void TestWebsocketServer::serve() {
    std::optional<ServerConnection> connection;
    try {
        tcp::socket socket{listener->ioc};
        // Blocks until a client connects. The destructor's shutdown of the listening descriptor
        // makes it throw instead.
        listener->acceptor.accept(socket);
        {
            std::lock_guard lock{mutex};
            connection_descriptor = socket.native_handle();
            // The destructor may have run between accept() returning and this lock, before this
            // descriptor was known to it, so the shutdown happens here.
            if (stopping) {
                ::shutdown(connection_descriptor, SHUT_RDWR);
            }
        }
        // Destroyed only when serve() returns. The lock_guard below is released first, so the
        // descriptor is marked -1 before the socket closes.
        connection.emplace(*this, std::move(socket), listener->ssl_context);
        accepted_promise.set_value();
        serve_connection(*connection);
    } catch (const boost::system::system_error &) {
        // The client went away or failed the handshake on purpose: the session just ends.
    }
    std::lock_guard lock{mutex};
    connection_descriptor = -1;
}

void TestWebsocketServer::serve_connection(ServerConnection &connection) {
    // Never starts the TLS handshake, so the client's handshake waits until its own timeout.
    if (handshake == ServerHandshake::stall_tls) {
        connection.hold();
        return;
    }
    auto &stream = connection.stream;
    stream.next_layer().handshake(net::ssl::stream_base::server);
    if (handshake == ServerHandshake::stall_websocket) {
        connection.hold();
        return;
    }

    beast::flat_buffer buffer;
    http::request<http::string_body> request;
    // The upgrade request is read by hand so it can be reported before being accepted or rejected.
    http::read(stream.next_layer(), buffer, request);
    // Fulfilled before the reject branch, so tests see the request in that case too.
    // SSL_get_version names the negotiated protocol.
    request_promise.set_value({std::string(request.target()), std::string(request[http::field::host]),
                               std::string(request[http::field::user_agent]),
                               SSL_get_version(stream.next_layer().native_handle())});
    if (handshake == ServerHandshake::reject_upgrade) {
        http::response<http::string_body> response{http::status::bad_request, request.version()};
        // Sets Content-Length for the empty body.
        response.prepare_payload();
        http::write(stream.next_layer(), response);
        connection.hold();
        return;
    }
    // Completes the upgrade using the request already read, instead of reading another.
    stream.accept(request);
    // With no script, the function returns and the connection closes when serve() ends.
    if (script) {
        ServerSession session{connection};
        script(session);
    }
}
