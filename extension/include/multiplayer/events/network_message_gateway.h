#pragma once

#include "multiplayer/events/game_event.h"
#include "multiplayer/events/incoming_message.h"

#include <memory>

// What the game sync coordinator offers the game's objects, without them knowing its class.
class NetworkMessageGateway {
public:
    virtual ~NetworkMessageGateway() = default;

    // Routes one received message to the observer of its kind.
    virtual void receive_nat_message(IncomingMessage &&message) = 0;

    // Queues an event for every peer, or drops it. Thread-safe.
    virtual void send_nat_message(std::unique_ptr<game_events::GameEvent> &&event) = 0;

protected:
    NetworkMessageGateway() = default;
    NetworkMessageGateway(const NetworkMessageGateway &) = default;
    NetworkMessageGateway &operator=(const NetworkMessageGateway &) = default;
};
