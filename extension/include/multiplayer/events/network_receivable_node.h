#pragma once

#include "multiplayer/events/incoming_message.h"

#include <oneapi/tbb/concurrent_queue.h>

// A scene node's inbox: messages received on a worker thread wait here until the node
// applies them on the main thread.
class NetworkReceivableNode {
public:
    NetworkReceivableNode();
    // Frees the bytes of any message still waiting.
    virtual ~NetworkReceivableNode();

    NetworkReceivableNode(const NetworkReceivableNode &) = delete;
    NetworkReceivableNode &operator=(const NetworkReceivableNode &) = delete;

    // Drains the inbox; called from the node's own frame callback, on the main thread.
    virtual void process_network_events(double delta) = 0;

    // Any thread.
    void queue_networking_event(IncomingMessage &&message);

    // Main thread only. Moves the oldest waiting message into the holder; false, with the
    // holder unchanged, when nothing waits.
    bool pop_network_event();

    // Main thread only: the message taken by the last successful pop_network_event.
    [[nodiscard]] const IncomingMessage &get_next_network_event() const;

private:
    // Lock-free for the producers; only the main thread pops.
    tbb::concurrent_queue<IncomingMessage> network_events;
    IncomingMessage next_network_event;
};
