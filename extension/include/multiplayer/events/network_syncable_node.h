#pragma once

#include "multiplayer/events/game_event.h"
#include "multiplayer/events/network_message_gateway.h"

#include <atomic>
#include <cstdint>
#include <memory>

// A scene node whose state the coordinator gathers on sync ticks, and which can send one-off
// events to every peer once it has been registered.
class NetworkSyncableNode {
public:
    NetworkSyncableNode() = default;
    virtual ~NetworkSyncableNode() = default;

    NetworkSyncableNode(const NetworkSyncableNode &) = delete;
    NetworkSyncableNode &operator=(const NetworkSyncableNode &) = delete;

    // In sync ticks; 1: every tick.
    [[nodiscard]] virtual std::uint32_t get_serialisation_frequency() const;

    // Empty by default: no state to send.
    [[nodiscard]] virtual std::unique_ptr<game_events::GameEvent> serialise_state() const;

    // Whether the coordinator gathers this node's state at all.
    [[nodiscard]] virtual bool is_serialisation_enabled_for_this_instance() const = 0;

    // Not owned; kept after unregistration, the gateway outlives every node.
    void set_network_message_gateway(NetworkMessageGateway *gateway);

    // Main thread or the incoming thread. Without a gateway the event is destroyed unsent.
    void broadcast_event(std::unique_ptr<game_events::GameEvent> &&event);

private:
    // Set on the main thread, read by heartbeat echoes on the incoming thread.
    std::atomic<NetworkMessageGateway *> network_message_gateway{nullptr};
};
