#pragma once

#include <functional>
#include <string>
#include <string_view>

// A client connection to the sync server: connects once, carries binary messages both ways,
// reports through the callbacks of its options and is stopped once. It never reconnects: a
// new connection is a new client.
class WebsocketClient {
public:
    // Copied by the client. Every callback is required and runs on the connection's network
    // thread; an empty one raises std::bad_function_call when it is due.
    struct Options {
        std::string host;
        std::string port;
        std::string target;
        // The WebSocket handshake succeeded.
        std::function<void()> connected_callback;
        // One received message; the view is valid only during the call.
        std::function<void(std::string_view)> message_callback;
        // The name of the connection step that failed: "resolve", "connect", "ssl_handshake",
        // "handshake", "read", "write" or "close".
        std::function<void(const std::string_view &)> error_callback;
        // The connection has ended; at most once per client.
        std::function<void()> disconnected_callback;
    };

    virtual ~WebsocketClient() = default;

    // Begins connecting; called once, from the main thread.
    virtual void start() = 0;
    // The WebSocket is open; any thread.
    [[nodiscard]] virtual bool is_connected() const = 0;
    // Closes, stops the network thread and waits for it; main thread.
    virtual void blocking_stop() = 0;
    // Queues one binary message; the bytes are copied before the call returns. Main thread.
    virtual void send(const std::string_view &bytes) = 0;

protected:
    WebsocketClient() = default;
    WebsocketClient(const WebsocketClient &) = default;
    WebsocketClient &operator=(const WebsocketClient &) = default;
};
