#pragma once

#include <chrono>

// Time limits of the connection's set-up steps. The defaults are the program's; only tests
// pass shorter ones, so that a stalled server fails a step without a half-minute wait.
struct ConnectionTimeouts {
    // TCP connect, over all resolved endpoints.
    std::chrono::steady_clock::duration connect = std::chrono::seconds(30);
    std::chrono::steady_clock::duration tls_handshake = std::chrono::seconds(30);
    // Also bounds the close exchange and the TLS shutdown after it, whichever side closes.
    std::chrono::steady_clock::duration websocket_handshake = std::chrono::seconds(30);
};
