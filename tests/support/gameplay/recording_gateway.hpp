#pragma once

#include "multiplayer/events/game_event.h"
#include "multiplayer/events/network_message_gateway.h"

#include <flatbuffers/flatbuffers.h>
#include <schemas/game_message_generated.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace test_support {

// Takes the place of the coordinator as a node's gateway: keeps every event the node sends,
// each serialised as it would go on the wire. Thread-safe, like the coordinator's queue.
class RecordingGateway : public NetworkMessageGateway {
public:
    using Bytes = std::vector<std::uint8_t>;

    void receive_nat_message(IncomingMessage &&) override {}

    void send_nat_message(std::unique_ptr<game_events::GameEvent> &&event) override {
        if (!event) {
            return;
        }
        flatbuffers::FlatBufferBuilder builder;
        const game_events::SerialisedMessage message = event->serialise(builder);
        const std::lock_guard lock(mutex);
        sent.emplace_back(message.first, message.first + message.second);
    }

    [[nodiscard]] std::vector<Bytes> messages() const {
        const std::lock_guard lock(mutex);
        return sent;
    }

    // The union tags of the sent messages, in sending order.
    [[nodiscard]] std::vector<flatice::GAME_MESSAGE_TYPE> types() const {
        std::vector<flatice::GAME_MESSAGE_TYPE> tags;
        for (const Bytes &bytes : messages()) {
            tags.push_back(flatbuffers::GetRoot<flatice::GameMessage>(bytes.data())->message_type());
        }
        return tags;
    }

    void clear() {
        const std::lock_guard lock(mutex);
        sent.clear();
    }

private:
    mutable std::mutex mutex;
    std::vector<Bytes> sent;
};

} // namespace test_support
