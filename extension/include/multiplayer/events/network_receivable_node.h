#pragma once

#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/queue_budget.h"

#include <oneapi/tbb/concurrent_queue.h>

#include <cstddef>

// A scene node's inbox: messages received on a worker thread wait here until the node
// applies them on the main thread. The inbox is bounded, so a peer flooding it costs this node at
// most a few hundred kilobytes; what does not fit is dropped.
class NetworkReceivableNode {
public:
    // Far more than a node takes between two frames from honest peers (a state or a snapshot per
    // peer and sync tick, a few one-off events).
    static constexpr std::size_t MAX_QUEUED_MESSAGES = 256;
    static constexpr std::size_t MAX_QUEUED_BYTES = 256 * 1024;

    NetworkReceivableNode();
    // Frees the bytes of any message still waiting.
    virtual ~NetworkReceivableNode();

    NetworkReceivableNode(const NetworkReceivableNode &) = delete;
    NetworkReceivableNode &operator=(const NetworkReceivableNode &) = delete;

    // Drains the inbox; called from the node's own frame callback, on the main thread.
    virtual void process_network_events(double delta) = 0;

    // Any thread. False, with a rate-limited warning, when the inbox is full: the message is
    // dropped.
    bool queue_networking_event(IncomingMessage &&message);

    // Main thread only. Moves the oldest waiting message into the holder; false, with the
    // holder unchanged, when nothing waits.
    bool pop_network_event();

    // Main thread only: the message taken by the last successful pop_network_event.
    [[nodiscard]] const IncomingMessage &get_next_network_event() const;

    // Any thread: what waits in the inbox now.
    [[nodiscard]] std::size_t get_queued_message_count() const;
    [[nodiscard]] std::size_t get_queued_bytes() const;

private:
    // Lock-free for the producers; only the main thread pops.
    tbb::concurrent_queue<IncomingMessage> network_events;
    QueueBudget budget{MAX_QUEUED_MESSAGES, MAX_QUEUED_BYTES};
    IncomingMessage next_network_event;
};
