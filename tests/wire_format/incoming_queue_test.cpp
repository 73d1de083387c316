#include "multiplayer/events/incoming_message.h"
#include "sample_messages.h"

#include <gtest/gtest.h>
#include <oneapi/tbb/concurrent_queue.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

constexpr std::int64_t MESSAGES_PER_PRODUCER = 2000;

wire_samples::Bytes heartbeat(std::int64_t player_id, std::int64_t sequence) {
    flatbuffers::FlatBufferBuilder builder;
    const auto value = builder.CreateStruct(flatice::Heartbeat(player_id, sequence)).Union();
    return wire_samples::finish_game_message(builder, flatice::GAME_MESSAGE_TYPE_HEARTBEAT, value);
}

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
            const wire_samples::Bytes bytes = heartbeat(player_id, sequence);
            queue.emplace(player_id, 0,
                          std::string_view(reinterpret_cast<const char *>(bytes.data()),
                                           bytes.size()));
        }
    };

    std::array<std::int64_t, 2> last_sequence = {0, 0};
    std::int64_t received = 0;
    std::vector<std::string> faults;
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

    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, first: " << faults.front();
    EXPECT_EQ(last_sequence[0], MESSAGES_PER_PRODUCER);
    EXPECT_EQ(last_sequence[1], MESSAGES_PER_PRODUCER);
}

} // namespace
