/*
 * Tests how the event mixins route peer messages into a node's inbox, and how broadcasts reach a
 * gateway. score_message builds a verified GAME_SCORE_UPDATED message, and ScoreMonitor queues
 * whatever it observes and applies queued scores only in process_network_events. RecordingGateway
 * passes each received message straight to its one observer and keeps every event it is asked to
 * send. WatchedEvent sets a flag on destruction, which shows who owns a broadcast event. The
 * fixture frees the monitor unless a test already did so and set the pointer to null.
 */
#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/network_message_gateway.h"
#include "multiplayer/events/network_message_observer.h"
#include "multiplayer/events/network_receivable_node.h"
#include "multiplayer/events/network_syncable_node.h"
#include "sample_messages.h"
#include "scalable_allocator_probe.h"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/memory.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string_view>
#include <vector>

namespace {

using namespace wire_samples;

IncomingMessage score_message(std::int64_t sender, std::int32_t score) {
    flatbuffers::FlatBufferBuilder builder;
    // The score travels as a struct value inside the message's union.
    const auto value = builder.CreateStruct(flatice::GameScoreUpdated(score)).Union();
    const Bytes bytes = finish_game_message(builder, flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED, value);
    IncomingMessage message(sender, ICE_REQUEST_ID,
                            std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    // The message must deserialise here, since score_of reads through get_message() without
    // checking it.
    EXPECT_TRUE(message.deserialise());
    return message;
}

std::int32_t score_of(const IncomingMessage &message) {
    // Precondition: the message has been deserialised and carries a score update; there is no null
    // check on either pointer.
    return message.get_message()->message_as_GAME_SCORE_UPDATED()->score();
}

// A monitor the way the game's monitors combine the mixins: engine base first, then the
// observer that fills its own inbox and the syncable side that sends one-off events.
class ScoreMonitor : public godot::Node,
                     public NetworkMessageObserver,
                     public NetworkReceivableNode,
                     public NetworkSyncableNode {
public:
    std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const override {
        return {flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED};
    }

    // Only queues the message; scores are applied later, when process_network_events drains the
    // inbox.
    void unsafe_process_network_event(IncomingMessage &&message) override {
        queue_networking_event(std::move(message));
    }

    void process_network_events(double) override {
        // Drains until the inbox is empty, so a single call applies every message queued so far,
        // in order.
        while (pop_network_event()) {
            applied_scores.push_back(score_of(get_next_network_event()));
        }
    }

    // Turned off, so this monitor never serialises its own state.
    bool is_serialisation_enabled_for_this_instance() const override { return false; }

    std::vector<std::int32_t> applied_scores;
};

// Records what reaches it; routes received messages to its one observer.
class RecordingGateway : public NetworkMessageGateway {
public:
    // Holds only a reference, so the observer must outlive the gateway.
    explicit RecordingGateway(NetworkMessageObserver &only_observer) : observer(only_observer) {}

    void receive_nat_message(IncomingMessage &&message) override {
        observer.unsafe_process_network_event(std::move(message));
    }

    // The gateway takes ownership, so a sent event lives until the gateway is destroyed.
    void send_nat_message(std::unique_ptr<game_events::GameEvent> &&event) override {
        sent.push_back(std::move(event));
    }

    NetworkMessageObserver &observer;
    std::vector<std::unique_ptr<game_events::GameEvent>> sent;
};

// Tells when it is destroyed.
class WatchedEvent : public game_events::GameEvent {
public:
    // The flag is held by reference, so it must outlive the event.
    explicit WatchedEvent(bool &destroyed_flag) : destroyed(destroyed_flag) {}
    ~WatchedEvent() override { destroyed = true; }
    // An empty message; these events are only checked for ownership and are never serialised for
    // real.
    game_events::SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &) const override { return {nullptr, 0}; }

private:
    bool &destroyed;
};

class RoutingTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Null only after a test that has already freed the monitor itself.
        if (monitor != nullptr) {
            memdelete(monitor);
        }
    }

    ScoreMonitor *monitor = memnew(ScoreMonitor);
};

TEST_F(RoutingTest, EmptyInboxKeepsThePreviousMessage) {
    EXPECT_FALSE(monitor->pop_network_event());
    // Before any pop, the holder is empty: player 0 and no message.
    EXPECT_EQ(monitor->get_next_network_event().get_player_id(), 0);
    EXPECT_EQ(monitor->get_next_network_event().get_message(), nullptr);

    monitor->queue_networking_event(score_message(PLAYER_ID, 3));
    ASSERT_TRUE(monitor->pop_network_event());
    // The second pop fails, but the holder still has the message taken by the first pop.
    EXPECT_FALSE(monitor->pop_network_event());
    EXPECT_EQ(monitor->get_next_network_event().get_player_id(), PLAYER_ID);
    ASSERT_NE(monitor->get_next_network_event().get_message(), nullptr);
    EXPECT_EQ(score_of(monitor->get_next_network_event()), 3);
}

TEST_F(RoutingTest, ReceivedMessagesReachTheInboxInOrder) {
    RecordingGateway gateway(*monitor);
    for (std::int32_t score = 1; score <= 4; ++score) {
        // Messages pass through the gateway to the observer's inbox; none is applied until the
        // node processes events.
        gateway.receive_nat_message(score_message(PLAYER_ID, score));
    }
    monitor->process_network_events(0.016);
    EXPECT_EQ(monitor->applied_scores, (std::vector<std::int32_t>{1, 2, 3, 4}));
}

TEST_F(RoutingTest, DestroyedNodeFreesTheBytesStillWaiting) {
    // Counts come from the probed scalable allocator and are compared as differences around the
    // body.
    const auto before = scalable_allocator_probe::counts();
    for (std::int32_t score = 1; score <= 3; ++score) {
        monitor->queue_networking_event(score_message(PLAYER_ID, score));
    }
    // One message taken into the holder, two left waiting.
    ASSERT_TRUE(monitor->pop_network_event());
    // Deletes the node while one message sits in the holder and two are still queued.
    memdelete(monitor);
    monitor = nullptr;
    const auto after = scalable_allocator_probe::counts();
    // The test expects one probed allocation per queued message, and as many frees once the node
    // is gone, no matter where each message was waiting.
    EXPECT_EQ(after.allocations - before.allocations, 3U);
    EXPECT_EQ(after.frees - before.frees, 3U);
}

// A datagram of `size` bytes: a score message followed by padding, as a peer may send one.
IncomingMessage padded_score_message(std::int32_t score, std::size_t size) {
    flatbuffers::FlatBufferBuilder builder;
    const auto value = builder.CreateStruct(flatice::GameScoreUpdated(score)).Union();
    Bytes bytes = finish_game_message(builder, flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED, value);
    // std::max means padding only grows the buffer: a size smaller than the message leaves the
    // bytes as they are.
    bytes.resize(std::max(size, bytes.size()), 0xAB);
    IncomingMessage message(PLAYER_ID, ICE_REQUEST_ID,
                            std::string_view(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
    // The trailing filler lies outside the verified region, so deserialisation still succeeds.
    EXPECT_TRUE(message.deserialise()) << "trailing bytes pass the verifier";
    return message;
}

// A flood fills the inbox up to its bound by count or by bytes, whichever comes first; the rest
// is dropped, and room comes back as the node drains it.
TEST_F(RoutingTest, AFloodStopsAtTheInboxBoundAndDrainingMakesRoom) {
    struct Case {
        const char *name;
        std::size_t datagram_size;
        std::size_t expected_kept;
    };
    // The byte size of an unpadded score message, reused as the datagram size of the count case.
    const std::size_t small = score_message(PLAYER_ID, 0).get_size();
    const std::size_t padded = 60 * 1024;
    // For padded datagrams the kept count is the byte bound divided by the datagram size, rounded
    // down, because a datagram that would cross the bound is refused whole. Both cases rely on
    // 2000 attempts being more than enough to reach the bound.
    const Case cases[] = {
        {"small messages stop at the count", small, NetworkReceivableNode::MAX_QUEUED_MESSAGES},
        {"padded datagrams stop at the bytes", padded, NetworkReceivableNode::MAX_QUEUED_BYTES / padded},
    };
    for (const Case &flood : cases) {
        SCOPED_TRACE(flood.name);
        // A fresh monitor for each case, so the second case starts with an empty inbox.
        ScoreMonitor *inbox = memnew(ScoreMonitor);
        std::size_t kept = 0;
        for (std::int32_t score = 1; score <= 2000; ++score) {
            // queue_networking_event returns false for a refused message, and only accepted
            // messages are counted.
            kept += inbox->queue_networking_event(padded_score_message(score, flood.datagram_size)) ? 1 : 0;
        }
        EXPECT_EQ(kept, flood.expected_kept);
        EXPECT_EQ(inbox->get_queued_message_count(), flood.expected_kept);
        EXPECT_LE(inbox->get_queued_bytes(), NetworkReceivableNode::MAX_QUEUED_BYTES);

        // The oldest are kept; once drained, a later message gets in again.
        inbox->process_network_events(0.016);
        ASSERT_EQ(inbox->applied_scores.size(), flood.expected_kept);
        // The first score surviving shows that the oldest messages are kept and later ones are
        // dropped.
        EXPECT_EQ(inbox->applied_scores.front(), 1);
        EXPECT_EQ(inbox->get_queued_bytes(), 0U);
        // Once drained, the inbox has room again for a new datagram of the same size.
        EXPECT_TRUE(inbox->queue_networking_event(padded_score_message(4321, flood.datagram_size)));
        inbox->process_network_events(0.016);
        EXPECT_EQ(inbox->applied_scores.back(), 4321);
        memdelete(inbox);
    }
}

TEST_F(RoutingTest, SyncableDefaultsSendEveryTickAndNoState) {
    // By default a syncable node sends every tick and has no state to send.
    EXPECT_EQ(monitor->get_serialisation_frequency(), 1U);
    EXPECT_EQ(monitor->serialise_state(), nullptr);
}

TEST_F(RoutingTest, BroadcastWithoutGatewayDestroysTheEvent) {
    bool destroyed = false;
    auto event = std::make_unique<WatchedEvent>(destroyed);
    // With no gateway set, the event is destroyed inside broadcast_event rather than kept
    // anywhere.
    monitor->broadcast_event(std::move(event));
    EXPECT_TRUE(destroyed);
}

TEST_F(RoutingTest, BroadcastHandsTheEventToTheGateway) {
    RecordingGateway gateway(*monitor);
    // The gateway is a local, so it must outlive every broadcast made through the monitor.
    monitor->set_network_message_gateway(&gateway);
    bool destroyed = false;
    auto event = std::make_unique<WatchedEvent>(destroyed);
    const game_events::GameEvent *sent = event.get();
    monitor->broadcast_event(std::move(event));
    ASSERT_EQ(gateway.sent.size(), 1U);
    // The same object is passed on rather than rebuilt, and it is still alive because the gateway
    // now owns it.
    EXPECT_EQ(gateway.sent.front().get(), sent);
    EXPECT_FALSE(destroyed);
}

} // namespace
