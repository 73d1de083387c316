#pragma once

// Slow to compile: include only from the client's own header.

#include <boost/asio/compose.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/role.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <spdlog/spdlog.h>

#include <chrono>
#include <utility>

// The TLS stream under the client's WebSocket. When the server closes the WebSocket, or breaks
// its protocol, the WebSocket library ends the connection inside the pending read: it sends a
// close frame and tears the stream down, which for TLS means waiting for the server's
// close_notify and then for the end of TCP, with no time limit of the library's own (its timer
// is armed only when an operation starts). Here the TLS shutdown gets a limit, and the TCP
// connection is closed once it is done or out of time.
class TimedTeardownTlsStream : public boost::beast::ssl_stream<boost::beast::tcp_stream> {
public:
    using ssl_stream::ssl_stream;

    void set_teardown_limit(std::chrono::steady_clock::duration limit) { teardown_limit = limit; }

private:
    class TeardownOperation {
    public:
        explicit TeardownOperation(TimedTeardownTlsStream &torn_down) : stream(torn_down) {}

        template <typename Self> void operator()(Self &self) {
            // Applies to the TLS shutdown's reads and writes on the TCP layer.
            boost::beast::get_lowest_layer(stream).expires_after(stream.teardown_limit);
            stream.async_shutdown(std::move(self));
        }

        template <typename Self> void operator()(Self &self, boost::beast::error_code error) {
            auto &tcp = boost::beast::get_lowest_layer(stream);
            tcp.expires_never();
            // A client may end TCP first once it has closed; the server might never do it.
            tcp.close();
            if (error && error != boost::asio::error::eof) {
                SPDLOG_DEBUG("TLS shutdown after the WebSocket closed: {}", error.message());
            }
            // The WebSocket library reports this error in place of the reason the WebSocket
            // closed for (a server's close, a protocol fault, a message over the size limit);
            // a server that does not finish the TLS shutdown must not hide that reason.
            self.complete({});
        }

    private:
        TimedTeardownTlsStream &stream;
    };

    // Found by the WebSocket library through argument-dependent look-up, ahead of the TLS
    // stream's own teardown.
    template <typename Handler>
    friend void async_teardown(boost::beast::role_type /*role*/, TimedTeardownTlsStream &stream, Handler &&handler) {
        boost::asio::async_compose<Handler, void(boost::beast::error_code)>(TeardownOperation{stream}, handler, stream);
    }

    std::chrono::steady_clock::duration teardown_limit = std::chrono::seconds(30);
};
