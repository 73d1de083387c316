#include "heartbeat_order_check.h"
#include "multiplayer/events/network_receivable_node.h"

#include <gtest/gtest.h>

#include <string_view>
#include <thread>

namespace {

constexpr std::int64_t MESSAGES_PER_PRODUCER = 2000;

IncomingMessage heartbeat(std::int64_t player_id, std::int64_t sequence) {
    const wire_samples::Bytes bytes = heartbeat_order::numbered_heartbeat(player_id, sequence);
    return IncomingMessage(player_id, 0, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

class Inbox : public NetworkReceivableNode {
public:
    void process_network_events(double) override {}
};

// Two ICE threads fill one node's inbox while the main thread drains it: every message comes
// out once, and each sender's messages in the order it pushed them; the bound's accounting ends
// at zero.
TEST(NetworkReceivableNodeInbox, TwoProducersKeepTheirOwnOrder) {
    Inbox inbox;
    const auto produce = [&inbox](std::int64_t player_id) {
        for (std::int64_t sequence = 1; sequence <= MESSAGES_PER_PRODUCER; ++sequence) {
            // A full inbox refuses; the sender tries again once the main thread has made room.
            while (!inbox.queue_networking_event(heartbeat(player_id, sequence))) {
                std::this_thread::yield();
            }
        }
    };

    heartbeat_order::Check order(2);
    std::int64_t received = 0;
    std::jthread first(produce, 1);
    std::jthread second(produce, 2);

    while (received < 2 * MESSAGES_PER_PRODUCER) {
        if (!inbox.pop_network_event()) {
            std::this_thread::yield();
            continue;
        }
        ++received;
        IncomingMessage message = inbox.get_next_network_event();
        order.check(message);
    }

    EXPECT_FALSE(inbox.pop_network_event());
    EXPECT_EQ(inbox.get_queued_message_count(), 0U);
    EXPECT_EQ(inbox.get_queued_bytes(), 0U);
    EXPECT_TRUE(order.faults().empty()) << order.faults().size() << " faults, first: " << order.faults().front();
    EXPECT_EQ(order.last_sequence(1), MESSAGES_PER_PRODUCER);
    EXPECT_EQ(order.last_sequence(2), MESSAGES_PER_PRODUCER);
}

} // namespace
