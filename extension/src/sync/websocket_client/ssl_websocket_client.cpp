#include "sync/websocket_client/ssl_websocket_client.h"

#include "sync/websocket_client/websocket_client_factory.h"

#include <boost/asio/buffer.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core/bind_handler.hpp>
#include <boost/beast/http/field.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <fmt/format.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <spdlog/spdlog.h>

#include <string>
#include <utility>

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

namespace {

// error_code::what() appends a source location; the log wants the message, category and value.
std::string describe(const beast::error_code &error) {
    return fmt::format("{} [{}:{}]", error.message(), error.category().name(), error.value());
}

} // namespace

std::shared_ptr<WebsocketClient> WebsocketClientFactory::create_ssl_client(const WebsocketClient::Options &options,
                                                                           const ConnectionTimeouts &timeouts) {
    return std::make_shared<SSLWebsocketClient>(options, timeouts);
}

SSLWebsocketClient::SSLWebsocketClient(const WebsocketClient::Options &client_options,
                                       const ConnectionTimeouts &step_timeouts)
    : ssl_context(net::ssl::context::tlsv12_client), options(client_options), timeouts(step_timeouts) {
    SPDLOG_INFO("Creating a new instance of SSLWebsocketClient");
    // The system's trust store; OpenSSL's default paths also honour SSL_CERT_FILE.
    beast::error_code error;
    ssl_context.set_default_verify_paths(error);
    if (error) {
        SPDLOG_ERROR("Failed to load the system's trusted certificates: {}", error.message());
    }
    ssl_context.set_verify_mode(net::ssl::verify_peer);

    ioc.emplace();
    // The connection's strand: every handler, and the work send and blocking_stop hand over.
    const auto strand = net::make_strand(*ioc);
    resolver.emplace(strand);
    websocket.emplace(strand, ssl_context);
    websocket->next_layer().set_verify_callback(net::ssl::host_name_verification(options.host));
    // The WebSocket library bounds its own close exchange with the handshake limit.
    websocket->next_layer().set_teardown_limit(timeouts.websocket_handshake);
    websocket->binary(true);
}

SSLWebsocketClient::~SSLWebsocketClient() {
    SPDLOG_WARN("Destroying SSLWebsocketClient");
    if (network_thread.joinable() && network_thread.get_id() == std::this_thread::get_id()) {
        // The network thread's share was the last: its loop has ended, and no thread can join
        // itself.
        network_thread.detach();
        return;
    }
    stop_network_thread();
}

void SSLWebsocketClient::start() {
    if (started || stopped) {
        SPDLOG_ERROR("The websocket client cannot be started again: a new connection needs a new client");
        return;
    }
    started = true;
    SPDLOG_INFO("Starting the websocket client");
    // The look-up has no time limit.
    resolver->async_resolve(options.host, options.port,
                            beast::bind_front_handler(&SSLWebsocketClient::on_resolve, shared_from_this()));
    // The thread's share keeps the client, and the loop, alive until the loop has ended, so the
    // last share is never released by a handler inside the loop.
    network_thread = std::thread([self = shared_from_this()] { self->run_ioc(); });
}

bool SSLWebsocketClient::is_connected() const {
    return open.load();
}

void SSLWebsocketClient::blocking_stop() {
    if (stopped) {
        return;
    }
    SPDLOG_WARN("Stopping the websocket client");
    net::post(websocket->get_executor(), [self = shared_from_this()] { self->start_close(); });
    // The close exchange is not awaited: the server copes with a connection that just ends.
    stop_network_thread();
}

void SSLWebsocketClient::stop_network_thread() {
    if (stopped) {
        return;
    }
    stopped = true;
    ioc->stop();
    if (network_thread.joinable()) {
        SPDLOG_WARN("Joining the websocket client thread...");
        network_thread.join();
        SPDLOG_WARN("Successfully joined the the websocket client thread");
    }
    discard_pending_operations();
}

void SSLWebsocketClient::send(const std::string_view &bytes) {
    if (stopped) {
        SPDLOG_WARN("Dropping a message of {} bytes sent after the websocket client stopped", bytes.size());
        return;
    }
    OutgoingMessage message{bytes};
    net::post(websocket->get_executor(), [self = shared_from_this(), message = std::move(message)]() mutable {
        self->queue_for_writing(std::move(message));
    });
}

void SSLWebsocketClient::on_resolve(beast::error_code error, const tcp::resolver::results_type &endpoints) {
    if (error) {
        fail(error, "resolve");
        return;
    }
    // One limit for the whole connect, over every endpoint tried.
    beast::get_lowest_layer(*websocket).expires_after(timeouts.connect);
    beast::get_lowest_layer(*websocket)
        .async_connect(endpoints, beast::bind_front_handler(&SSLWebsocketClient::on_connect, shared_from_this()));
}

void SSLWebsocketClient::on_connect(beast::error_code error, const tcp::endpoint & /*endpoint*/) {
    if (error) {
        fail(error, "connect");
        return;
    }
    beast::get_lowest_layer(*websocket).expires_after(timeouts.tls_handshake);
    // Server name indication, so that a server with several names presents the right certificate.
    // SSL_set_tlsext_host_name spelled out: the macro casts in the old style. OpenSSL copies the name.
    if (SSL_ctrl(websocket->next_layer().native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name,
                 const_cast<char *>(options.host.c_str())) != 1) {
        fail(beast::error_code(static_cast<int>(ERR_get_error()), net::error::get_ssl_category()), "connect");
        return;
    }
    websocket->next_layer().async_handshake(
        net::ssl::stream_base::client,
        beast::bind_front_handler(&SSLWebsocketClient::on_ssl_handshake, shared_from_this()));
}

void SSLWebsocketClient::on_ssl_handshake(beast::error_code error) {
    if (error) {
        fail(error, "ssl_handshake");
        return;
    }
    // From here the WebSocket keeps its own time limits; the TCP layer must have none.
    beast::get_lowest_layer(*websocket).expires_never();
    auto limits = websocket::stream_base::timeout::suggested(beast::role_type::client);
    limits.handshake_timeout = timeouts.websocket_handshake;
    websocket->set_option(limits);
    websocket->set_option(websocket::stream_base::decorator(
        [](websocket::request_type &request) { request.set(beast::http::field::user_agent, USER_AGENT); }));
    // The bare host name, without the port.
    websocket->async_handshake(options.host, "/",
                               beast::bind_front_handler(&SSLWebsocketClient::on_handshake, shared_from_this()));
}

void SSLWebsocketClient::on_handshake(beast::error_code error) {
    if (error) {
        fail(error, "handshake");
        return;
    }
    handshake_completed = true;
    open = true;
    options.connected_callback();
    // Messages sent while connecting waited for the open stream.
    if (!write_queue.empty()) {
        write_front();
    }
    read_next();
}

void SSLWebsocketClient::read_next() {
    websocket->async_read(read_buffer, beast::bind_front_handler(&SSLWebsocketClient::on_read, shared_from_this()));
}

void SSLWebsocketClient::on_read(beast::error_code error, std::size_t bytes_read) {
    if (error) {
        // The server's close arrives here as a gracefully closed stream.
        SPDLOG_ERROR("Failed to read websocket message. Error code: {}. Reason: {}", error.value(), describe(error));
        fail(error, "read");
        return;
    }
    if (!websocket->is_open()) {
        close();
        return;
    }
    options.message_callback(std::string_view(static_cast<const char *>(read_buffer.data().data()), bytes_read));
    // Keeps the storage for the next message.
    read_buffer.consume(read_buffer.size());
    read_next();
}

void SSLWebsocketClient::queue_for_writing(OutgoingMessage message) {
    write_queue.push_back(std::move(message));
    // One write in flight: a second entry waits for the first one's completion. After the end,
    // messages stay queued until the client is destroyed.
    if (write_queue.size() == 1 && handshake_completed && !disconnect_notified) {
        write_front();
    }
}

void SSLWebsocketClient::write_front() {
    websocket->async_write(net::buffer(write_queue.front().bytes()),
                           beast::bind_front_handler(&SSLWebsocketClient::on_write, shared_from_this()));
}

void SSLWebsocketClient::on_write(beast::error_code error, std::size_t /*bytes_written*/) {
    if (error) {
        // The failed entry stays at the front, so nothing more is written.
        fail(error, "write");
        return;
    }
    write_queue.pop_front();
    if (!write_queue.empty()) {
        write_front();
    }
}

void SSLWebsocketClient::start_close() {
    // Before the handshake, or after a failure, there is no WebSocket to close.
    if (!websocket->is_open()) {
        return;
    }
    websocket->async_close(websocket::close_code::normal,
                           beast::bind_front_handler(&SSLWebsocketClient::on_close, shared_from_this()));
}

void SSLWebsocketClient::on_close(beast::error_code error) {
    if (error) {
        fail(error, "close");
        return;
    }
    close();
}

void SSLWebsocketClient::fail(const beast::error_code &error, std::string_view step) {
    open = false;
    SPDLOG_ERROR("{}: {}", step, error.message());
    // A failure after the end, such as a write aborted by a read that failed first, is a
    // consequence of the reported one.
    if (disconnect_notified) {
        return;
    }
    options.error_callback(step);
    close();
}

void SSLWebsocketClient::close() {
    open = false;
    if (!disconnect_notified) {
        options.disconnected_callback();
        disconnect_notified = true;
    }
}

void SSLWebsocketClient::run_ioc() {
    ioc->run();
    // However the loop ended, the connection has.
    close();
}

void SSLWebsocketClient::discard_pending_operations() {
    // Operations left in the stopped loop hold shares of this client. Destroying the stream
    // cancels them, and destroying the loop destroys them uninvoked, so the owner's share is the
    // last one. A host look-up still running is awaited here: its thread belongs to the loop.
    websocket.reset();
    resolver.reset();
    ioc.reset();
}
