#include "multiplayer/events/network_receivable_node.h"

#include <string_view>
#include <utility>

NetworkReceivableNode::NetworkReceivableNode() : next_network_event(0, 0, std::string_view()) {}

NetworkReceivableNode::~NetworkReceivableNode() = default;

void NetworkReceivableNode::queue_networking_event(IncomingMessage &&message) {
    network_events.push(std::move(message));
}

bool NetworkReceivableNode::pop_network_event() {
    // try_pop assigns only when it takes a message.
    return network_events.try_pop(next_network_event);
}

const IncomingMessage &NetworkReceivableNode::get_next_network_event() const {
    return next_network_event;
}
