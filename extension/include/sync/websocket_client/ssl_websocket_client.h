#pragma once

// Slow to compile: include only from the client's own source; other code makes clients through
// WebsocketClientFactory.

#include "sync/websocket_client/connection_timeouts.h"
#include "sync/websocket_client/outgoing_message.h"
#include "sync/websocket_client/timed_teardown_tls_stream.h"
#include "sync/websocket_client/websocket_client.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <atomic>
#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

// WebSocket over TLS 1.2 over TCP, run by one network thread per client. The server's
// certificate is verified against the system's trust store and the host name.
class SSLWebsocketClient : public WebsocketClient, public std::enable_shared_from_this<SSLWebsocketClient> {
public:
    // Sent in the handshake request.
    static constexpr std::string_view USER_AGENT = "Boost.Beast/356 websocket-client-async-ssl";

    // Always owned by a shared pointer: every pending completion handler holds a share.
    explicit SSLWebsocketClient(const WebsocketClient::Options &client_options,
                                const ConnectionTimeouts &step_timeouts = {});
    // Joins a network thread that the owner did not stop; its loop has ended by then, as the
    // thread holds a share of the client while the loop runs.
    ~SSLWebsocketClient() override;

    SSLWebsocketClient(const SSLWebsocketClient &) = delete;
    SSLWebsocketClient &operator=(const SSLWebsocketClient &) = delete;

    void start() override;
    [[nodiscard]] bool is_connected() const override;
    void blocking_stop() override;
    void send(const std::string_view &bytes) override;

private:
    using Websocket = boost::beast::websocket::stream<TimedTeardownTlsStream>;

    // Completion handlers, on the network thread.
    void on_resolve(boost::beast::error_code error, const boost::asio::ip::tcp::resolver::results_type &endpoints);
    void on_connect(boost::beast::error_code error, const boost::asio::ip::tcp::endpoint &endpoint);
    void on_ssl_handshake(boost::beast::error_code error);
    void on_handshake(boost::beast::error_code error);
    void on_read(boost::beast::error_code error, std::size_t bytes_read);
    void on_write(boost::beast::error_code error, std::size_t bytes_written);
    void on_close(boost::beast::error_code error);

    void read_next();
    void queue_for_writing(OutgoingMessage message);
    void write_front();
    void start_close();

    // Reports the failed step, then the disconnection; once the end is reported, only logs.
    void fail(const boost::beast::error_code &error, std::string_view step);
    // Reports the disconnection, once.
    void close();
    // Network thread body.
    void run_ioc();
    // Main thread: stops the loop and joins its thread, if it was started.
    void stop_network_thread();
    // After the network thread has ended: frees the operations left in the stopped loop.
    void discard_pending_operations();

    boost::asio::ssl::context ssl_context;
    // Emptied, last to first, by blocking_stop once the network thread has ended.
    std::optional<boost::asio::io_context> ioc;
    std::optional<boost::asio::ip::tcp::resolver> resolver;
    std::optional<Websocket> websocket;
    boost::beast::flat_buffer read_buffer;
    // Holds a share of the client until its loop has ended.
    std::thread network_thread;
    // The front entry is the one being written.
    std::deque<OutgoingMessage> write_queue;
    WebsocketClient::Options options;
    ConnectionTimeouts timeouts;
    // Network thread only.
    bool disconnect_notified = false;
    bool handshake_completed = false;
    // Mirrors the WebSocket's open state for other threads, which must not ask the stream.
    std::atomic<bool> open{false};
    // Main thread only.
    bool started = false;
    bool stopped = false;
};
