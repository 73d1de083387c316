#pragma once

#include "multiplayer/events/incoming_message.h"

#include <schemas/game_message_generated.h>

#include <unordered_set>

// A consumer of received peer messages of certain kinds.
class NetworkMessageObserver {
public:
    virtual ~NetworkMessageObserver() = default;

    [[nodiscard]] virtual std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const = 0;

    // One verified message of an observed kind, on the coordinator's incoming thread: touch
    // only thread-safe state here (an inbox, atomics, concurrent containers), never the scene
    // tree or signals.
    virtual void unsafe_process_network_event(IncomingMessage &&message) = 0;

protected:
    NetworkMessageObserver() = default;
    NetworkMessageObserver(const NetworkMessageObserver &) = default;
    NetworkMessageObserver &operator=(const NetworkMessageObserver &) = default;
};
