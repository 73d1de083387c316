/*
 * Defaults for nodes that broadcast state: a frequency of one, no state to serialise, and sending
 * through a gateway that is stored atomically. Without a gateway, the event is discarded.
 */
#include "multiplayer/events/network_syncable_node.h"

#include <utility>

std::uint32_t NetworkSyncableNode::get_serialisation_frequency() const {
    return 1;
}

std::unique_ptr<game_events::GameEvent> NetworkSyncableNode::serialise_state() const {
    return nullptr;
}

void NetworkSyncableNode::set_network_message_gateway(NetworkMessageGateway *gateway) {
    network_message_gateway.store(gateway);
}

void NetworkSyncableNode::broadcast_event(std::unique_ptr<game_events::GameEvent> &&event) {
    NetworkMessageGateway *gateway = network_message_gateway.load();
    if (gateway == nullptr) {
        // With no gateway set, the event is destroyed here rather than kept.
        event.reset();
        return;
    }
    gateway->send_nat_message(std::move(event));
}
