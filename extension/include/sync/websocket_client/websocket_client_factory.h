#pragma once

#include "sync/websocket_client/connection_timeouts.h"
#include "sync/websocket_client/websocket_client.h"

#include <memory>

// Makes the TLS client without exposing its networking headers, which are slow to compile,
// to the code that only drives a connection.
class WebsocketClientFactory {
public:
    // A new, idle TLS client, owned by a shared pointer as its completion handlers require.
    // Production code leaves `timeouts` at the program's values.
    [[nodiscard]] static std::shared_ptr<WebsocketClient> create_ssl_client(const WebsocketClient::Options &options,
                                                                            const ConnectionTimeouts &timeouts = {});
};
