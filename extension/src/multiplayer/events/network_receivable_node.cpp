/*
 * An inbox for messages that arrive from the network. queue_networking_event charges each message
 * against a byte budget, and drops and logs it when the budget refuses. pop_network_event moves
 * the next message into a holding slot and returns its size to the budget. get_next_network_event
 * then reads that slot until the next pop.
 */
#include "multiplayer/events/network_receivable_node.h"

#include "util/log_rate_limiter.h"

#include <string_view>
#include <utility>

// An empty placeholder, so reading the slot before any pop returns a message with no bytes and no
// root.
NetworkReceivableNode::NetworkReceivableNode() : next_network_event(0, 0, std::string_view()) {}

NetworkReceivableNode::~NetworkReceivableNode() = default;

bool NetworkReceivableNode::queue_networking_event(IncomingMessage &&message) {
    if (!budget.try_take(message.get_size())) {
        SPDLOG_PEER_WARN("Dropped a message of {} bytes from player {}: the inbox holds {} messages of {} bytes",
                         message.get_size(), message.get_player_id(), budget.get_messages(), budget.get_bytes());
        return false;
    }
    network_events.push(std::move(message));
    return true;
}

bool NetworkReceivableNode::pop_network_event() {
    // try_pop assigns only when it takes a message.
    if (!network_events.try_pop(next_network_event)) {
        return false;
    }
    // The bytes come back only for a message actually taken.
    budget.give_back(next_network_event.get_size());
    return true;
}

const IncomingMessage &NetworkReceivableNode::get_next_network_event() const {
    return next_network_event;
}

std::size_t NetworkReceivableNode::get_queued_message_count() const {
    return budget.get_messages();
}

std::size_t NetworkReceivableNode::get_queued_bytes() const {
    return budget.get_bytes();
}
