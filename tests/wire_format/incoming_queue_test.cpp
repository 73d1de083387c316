#include "heartbeat_order_check.h"
#include "multiplayer/events/incoming_message.h"

#include <gtest/gtest.h>
#include <oneapi/tbb/concurrent_queue.h>

#include <memory>
#include <string_view>
#include <thread>
#include <utility>

namespace {

constexpr std::int64_t MESSAGES_PER_PRODUCER = 2000;

// ThreadSanitizer does not see inside Debian's uninstrumented oneTBB allocators and takes the
// reuse of their memory by another thread for a race; this executable therefore routes the
// scalable allocator through malloc (scalable_allocator_probe.cpp) and gives the queue the
// standard allocator, so that the sanitizer watches the envelopes themselves.
using IncomingQueue = tbb::concurrent_queue<IncomingMessage, std::allocator<IncomingMessage>>;

// Two ICE threads push into one queue while the incoming thread drains it: every message
// arrives whole, and each sender's messages arrive in the order they were pushed.
TEST(IncomingMessageQueue, TwoProducersKeepTheirOwnOrder) {
    IncomingQueue queue;
    const auto produce = [&queue](std::int64_t player_id) {
        for (std::int64_t sequence = 1; sequence <= MESSAGES_PER_PRODUCER; ++sequence) {
            const wire_samples::Bytes bytes = heartbeat_order::numbered_heartbeat(player_id, sequence);
            queue.emplace(player_id, 0, std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
        }
    };

    heartbeat_order::Check order(2);
    std::int64_t received = 0;
    std::jthread first(produce, 1);
    std::jthread second(produce, 2);

    IncomingMessage holder(0, 0, std::string_view());
    while (received < 2 * MESSAGES_PER_PRODUCER) {
        if (!queue.try_pop(holder)) {
            std::this_thread::yield();
            continue;
        }
        IncomingMessage message(std::move(holder));
        ++received;
        order.check(message);
    }

    EXPECT_TRUE(order.faults().empty()) << order.faults().size() << " faults, first: " << order.faults().front();
    EXPECT_EQ(order.last_sequence(1), MESSAGES_PER_PRODUCER);
    EXPECT_EQ(order.last_sequence(2), MESSAGES_PER_PRODUCER);
}

} // namespace
