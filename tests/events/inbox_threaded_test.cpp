#include "multiplayer/events/network_receivable_node.h"
#include "sample_messages.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t MESSAGES_PER_PRODUCER = 2000;

IncomingMessage heartbeat(std::int64_t player_id, std::int64_t sequence) {
    flatbuffers::FlatBufferBuilder builder;
    const auto value = builder.CreateStruct(flatice::Heartbeat(player_id, sequence)).Union();
    const wire_samples::Bytes bytes =
        wire_samples::finish_game_message(builder, flatice::GAME_MESSAGE_TYPE_HEARTBEAT, value);
    return IncomingMessage(
        player_id, 0, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

class Inbox : public NetworkReceivableNode {
public:
    void process_network_events(double) override {}
};

// Two ICE threads fill one node's inbox while the main thread drains it: every message comes
// out once, and each sender's messages in the order it pushed them.
TEST(NetworkReceivableNodeInbox, TwoProducersKeepTheirOwnOrder) {
    Inbox inbox;
    const auto produce = [&inbox](std::int64_t player_id) {
        for (std::int64_t sequence = 1; sequence <= MESSAGES_PER_PRODUCER; ++sequence) {
            inbox.queue_networking_event(heartbeat(player_id, sequence));
        }
    };

    std::array<std::int64_t, 2> last_sequence = {0, 0};
    std::int64_t received = 0;
    std::vector<std::string> faults;
    std::jthread first(produce, 1);
    std::jthread second(produce, 2);

    while (received < 2 * MESSAGES_PER_PRODUCER) {
        if (!inbox.pop_network_event()) {
            std::this_thread::yield();
            continue;
        }
        ++received;
        IncomingMessage message = inbox.get_next_network_event();
        if (!message.deserialise()) {
            faults.push_back("unverifiable message");
            continue;
        }
        const auto *beat = message.get_message()->message_as_HEARTBEAT();
        const std::int64_t player_id = message.get_player_id();
        if (beat == nullptr || beat->player_id() != player_id || player_id < 1 || player_id > 2) {
            faults.push_back("wrong sender");
            continue;
        }
        std::int64_t &last = last_sequence.at(static_cast<std::size_t>(player_id - 1));
        if (beat->timestamp_ms() != last + 1) {
            faults.push_back("out of order");
        }
        last = beat->timestamp_ms();
    }

    EXPECT_FALSE(inbox.pop_network_event());
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
    EXPECT_EQ(last_sequence[0], MESSAGES_PER_PRODUCER);
    EXPECT_EQ(last_sequence[1], MESSAGES_PER_PRODUCER);
}

} // namespace
