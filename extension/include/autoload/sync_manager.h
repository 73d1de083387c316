#pragma once

#include "sync/events/sync_event.h"
#include "sync/websocket_client/websocket_client_factory.h"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <schemas/sync_message_generated.h>

#include <cstddef>
#include <memory>
#include <optional>

class GameDebugConfig;

// Owns the connection to the sync server ("/root/SyncManager", so it survives scene changes)
// and turns the connection's network-thread callbacks into the four signals below, raised on
// the main thread in the order the network thread produced them.
class SyncManager : public godot::Node {
    GDCLASS(SyncManager, godot::Node)

public:
    static constexpr const char *NODE_PATH = "/root/SyncManager";

    // The WebSocket handshake with the server succeeded.
    static constexpr const char *SIGNAL_CONNECTED = "SYNC_CONNECTED";
    // Argument "message" (PackedByteArray): one received message.
    static constexpr const char *SIGNAL_MESSAGE_RECEIVED = "SYNC_MESSAGE_RECEIVED";
    // Argument "error" (String): the name of the connection step that failed.
    static constexpr const char *SIGNAL_ERROR = "SYNC_ERROR";
    // The connection has ended; once per connection.
    static constexpr const char *SIGNAL_DISCONNECTED = "SYNC_DISCONNECTED";

    static constexpr std::size_t BUILDER_INITIAL_SIZE = 10240;

    SyncManager();
    // Closes the connection: no callback runs after the node is gone.
    ~SyncManager() override;
    SyncManager(const SyncManager &) = delete;
    SyncManager &operator=(const SyncManager &) = delete;

    void _ready() override;
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

    // Opens a new connection to the server named by the debug configuration, stopping the
    // current one first.
    void start();
    // Stops the connection, if any, and waits for its network thread. A connection that had not
    // reported its end does so while stopping: its "SYNC_DISCONNECTED" arrives after this returns.
    void close();
    // Object's signal query stays reachable next to the connection's.
    using godot::Node::is_connected;
    // A client exists and its WebSocket is open.
    [[nodiscard]] bool is_connected() const;
    // Serialises and sends one request; false, with the builder untouched, when not connected.
    bool send(const sync_events::SyncEvent &event);
    void clear_buffer();

    // The verified root of a received buffer, or empty when the buffer fails verification. The
    // pointer points into `bytes`: valid while that array lives unchanged.
    [[nodiscard]] static std::optional<const flatsync::SyncMessage *>
    get_sync_message(const godot::PackedByteArray &bytes);

    // Tests point the manager at a server of their own; the game always reads the process's
    // debug configuration. Null goes back to that. Read by the next start() only.
    void set_debug_config(const GameDebugConfig *config);

    // Main-thread halves of the connection's callbacks, reached by deferred calls and bound
    // under the signal names: each emits its signal.
    void emit_connect_signal();
    void emit_error_signal(const godot::String &error);
    void emit_message_received_signal(const godot::PackedByteArray &message);
    void emit_disconnect_signal();

protected:
    static void _bind_methods();

private:
    [[nodiscard]] WebsocketClient::Options make_client_options();

    flatbuffers::FlatBufferBuilder builder{BUILDER_INITIAL_SIZE};
    std::shared_ptr<WebsocketClient> websocket_client;
    const GameDebugConfig *debug_config_override = nullptr;
};
