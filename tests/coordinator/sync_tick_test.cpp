// The sync tick and the outgoing path: which nodes are asked for their state on which tick, the
// timer that drives the tick, and which events reach the broadcast thread and the peers.
#include "coordinator_fixture.hpp"

#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/no_event.h"

#include <gmock/gmock.h>
#include <godot_cpp/classes/timer.hpp>

#include <algorithm>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace coordinator_test;
using godot::Timer;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr int TICKS = 12;

struct NodeSpec {
    std::uint32_t frequency;
    bool enabled;
};

struct TickCase {
    const char *name;
    std::vector<NodeSpec> nodes;
};

void PrintTo(const TickCase &tick_case, std::ostream *out) {
    *out << tick_case.name;
}

// The shared counter moves once per enabled node and tick, so with k enabled nodes a node of
// frequency f is asked on tick t exactly when (o + k * t) % f == 0, for an offset o set by the
// counter's start and the node's place in the set.
bool follows_the_shared_counter(const std::vector<int> &asked, std::uint32_t frequency, std::uint32_t enabled_nodes) {
    // Treats frequency 0 as 1, as the coordinator is expected to.
    const std::uint32_t f = std::max<std::uint32_t>(frequency, 1);
    // The offset depends on where the counter started and on the node's place in the set, and the
    // test knows neither, so each offset from 0 to f-1 is tried. For f = 2 and k = 2, (o + 2t) % 2
    // equals o % 2, so o = 0 gives every tick and o = 1 gives none. For f = 3 and k = 2, o = 0
    // gives ticks 0, 3, 6, 9.
    for (std::uint32_t offset = 0; offset < f; ++offset) {
        std::vector<int> expected;
        for (int tick = 0; tick < TICKS; ++tick) {
            if ((offset + enabled_nodes * static_cast<std::uint32_t>(tick)) % f == 0) {
                expected.push_back(tick);
            }
        }
        if (expected == asked) {
            return true;
        }
    }
    return false;
}

class SyncTickTest : public CoordinatorTest, public testing::WithParamInterface<TickCase> {};

TEST_P(SyncTickTest, NodesAreAskedAsTheSharedCounterSaysAndTheirStatesGoOutInOrder) {
    boot();
    juice_agent_t *peer = open_stream(REMOTE_PLAYER);
    StubSyncableNode::AskLog asks;
    std::vector<std::unique_ptr<StubSyncableNode>> nodes;
    std::uint32_t enabled_nodes = 0;
    for (const NodeSpec &spec : GetParam().nodes) {
        // Ids from 100 upward tell the nodes apart in the shared ask log.
        nodes.push_back(std::make_unique<StubSyncableNode>(static_cast<std::int64_t>(nodes.size()) + 100,
                                                           spec.frequency, spec.enabled, &asks));
        EXPECT_EQ(coordinator->register_sync(nodes.back().get()), coordinator);
        enabled_nodes += spec.enabled ? 1 : 0;
    }

    // Each tick stamps every node with the tick number, then runs one tick directly, without the
    // timer.
    for (int tick = 0; tick < TICKS; ++tick) {
        for (const auto &node : nodes) {
            node->set_current_tick(tick);
        }
        coordinator->queue_outgoing_game_events_from_syncable_nodes();
    }

    for (std::size_t index = 0; index < nodes.size(); ++index) {
        SCOPED_TRACE("node " + std::to_string(index));
        const NodeSpec &spec = GetParam().nodes[index];
        if (!spec.enabled) {
            EXPECT_THAT(nodes[index]->asked_on_ticks(), IsEmpty());
        } else {
            EXPECT_TRUE(follows_the_shared_counter(nodes[index]->asked_on_ticks(), spec.frequency, enabled_nodes))
                << testing::PrintToString(nodes[index]->asked_on_ticks());
        }
    }

    // One producer, one queue, one consumer: the peer gets the states in the order asked.
    ASSERT_TRUE(wait_for_sent(peer, asks.size()));
    // Rebuilds (node id, tick) pairs from each heartbeat's player_id and value. They must equal
    // the ask log exactly, element by element and in the same order.
    StubSyncableNode::AskLog sent;
    for (const std::string &datagram : sent_to(peer)) {
        const std::optional<SentMessage> message = read_sent(datagram);
        ASSERT_TRUE(message);
        ASSERT_EQ(message->type, flatice::GAME_MESSAGE_TYPE_HEARTBEAT);
        sent.emplace_back(message->player_id, static_cast<int>(message->value));
    }
    EXPECT_EQ(sent, asks);
}

// In the disabled case only one node is enabled, so k is 1 and the frequency-2 node alternates. In
// the frequency-3 case, k is 2 and the offsets give ticks spaced three apart.
INSTANTIATE_TEST_SUITE_P(
    Rules, SyncTickTest,
    testing::Values(TickCase{"two nodes of frequency 1 both go out on every tick", {{1, true}, {1, true}}},
                    TickCase{"frequency 2 alone goes out on every other tick", {{2, true}}},
                    TickCase{"frequency 2 beside frequency 1 goes out on every tick or on none",
                             {{2, true}, {1, true}}},
                    TickCase{"a disabled node is skipped and leaves the counter alone", {{2, true}, {1, false}}},
                    TickCase{"frequency 3 beside frequency 1 follows the counter's steps of 2", {{3, true}, {1, true}}},
                    TickCase{"frequency 0 counts as 1", {{0, true}}}),
    CaseName());

TEST_F(CoordinatorTest, FrequencyOneNodesGoOutOnEveryTickAndTheCounterMovesTwicePerTick) {
    boot();
    StubSyncableNode first(1, 1, true);
    StubSyncableNode second(2, 1, true);
    StubSyncableNode halves(3, 2, true);
    // first is registered twice yet is asked exactly TICKS times, so a duplicate registration adds
    // no asks.
    coordinator->register_sync(&first)->register_sync(&second)->register_sync(&first);
    for (int tick = 0; tick < TICKS; ++tick) {
        coordinator->queue_outgoing_game_events_from_syncable_nodes();
    }
    EXPECT_EQ(first.asked_on_ticks().size(), static_cast<std::size_t>(TICKS)) << "registered twice, asked once";
    EXPECT_EQ(second.asked_on_ticks().size(), static_cast<std::size_t>(TICKS));

    // Alone now: the counter moves once per tick, so a node of frequency 2 alternates.
    coordinator->unregister_sync(&first)->unregister_sync(&second)->register_sync(&halves);
    for (int tick = 0; tick < TICKS; ++tick) {
        halves.set_current_tick(tick);
        coordinator->queue_outgoing_game_events_from_syncable_nodes();
    }
    // first's count stays at TICKS, so an unregistered node is asked no more. halves, alone with k
    // = 1, is asked 12 / 2 = 6 times.
    EXPECT_EQ(first.asked_on_ticks().size(), static_cast<std::size_t>(TICKS));
    EXPECT_EQ(halves.asked_on_ticks().size(), static_cast<std::size_t>(TICKS / 2));
    EXPECT_TRUE(follows_the_shared_counter(halves.asked_on_ticks(), 2, 1));
}

// A node keeps its gateway after it was unregistered: its one-off events still go out.
TEST_F(CoordinatorTest, RegisteredNodeSendsOneOffEventsThroughTheCoordinator) {
    boot();
    juice_agent_t *peer = open_stream(REMOTE_PLAYER);
    // The node is disabled, so the tick plays no part, and only broadcast_event sends. Score 1
    // goes out before registration and is expected not to reach the peer, while 2 and 3 are
    // expected, so unregistering does not take the node's gateway away.
    StubSyncableNode node(1, 1, false);
    node.broadcast_event(std::make_unique<game_events::GameScoreUpdated>(1));
    coordinator->register_sync(&node);
    node.broadcast_event(std::make_unique<game_events::GameScoreUpdated>(2));
    coordinator->unregister_sync(&node);
    node.broadcast_event(std::make_unique<game_events::GameScoreUpdated>(3));

    ASSERT_TRUE(wait_for_sent(peer, 2));
    std::vector<std::int64_t> scores;
    for (const std::string &datagram : sent_to(peer)) {
        scores.push_back(read_sent(datagram)->value);
    }
    EXPECT_THAT(scores, ElementsAre(2, 3));
}

// A stopped timer is expected to run at 0.05 s whatever the scene set, while a started one keeps
// its own period.
struct TimerCase {
    const char *name;
    bool started_by_scene;
    double scene_wait_time;
    double expected_wait_time;
};

void PrintTo(const TimerCase &timer_case, std::ostream *out) {
    *out << timer_case.name;
}

class SyncTimerTest : public CoordinatorTest, public testing::WithParamInterface<TimerCase> {};

TEST_P(SyncTimerTest, TimerRunsTheTickAtItsPeriod) {
    make_global_nodes();
    auto *timer = coordinator->get_node<Timer>(GameSyncCoordinator::SYNC_TIMER_NAME);
    timer->set_wait_time(GetParam().scene_wait_time);
    timer->set_autostart(GetParam().started_by_scene);
    engine.boot({session, carrier, traversal, coordinator});
    wait_for_worker_threads();

    // The timer runs, while the coordinator's process, physics and input callbacks stay off, so
    // only the timer drives the tick.
    EXPECT_FALSE(timer->is_stopped());
    EXPECT_DOUBLE_EQ(timer->get_wait_time(), GetParam().expected_wait_time);
    EXPECT_FALSE(coordinator->is_processing());
    EXPECT_FALSE(coordinator->is_physics_processing());
    EXPECT_FALSE(coordinator->is_processing_input());

    // One second of engine time.
    StubSyncableNode node(1, 1, true);
    coordinator->register_sync(&node);
    engine.process_frames(60);
    // At 0.05 s a second holds 20 ticks and at 0.2 s it holds 5. One fewer is allowed for a tick
    // that lands right at the boundary.
    const auto expected_ticks = static_cast<std::size_t>(1.0 / GetParam().expected_wait_time);
    EXPECT_GE(node.asked_on_ticks().size(), expected_ticks - 1);
    EXPECT_LE(node.asked_on_ticks().size(), expected_ticks);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SyncTimerTest,
                         testing::Values(TimerCase{"a stopped timer is started at 0.05 s", false, 1.0, 0.05},
                                         TimerCase{"a timer the scene started keeps its period", true, 0.2, 0.2}),
                         CaseName());

TEST_F(CoordinatorTest, InsideTheEditorNothingStarts) {
    // In editor mode, wait_for_worker_threads skips its wait. No thread starts, the timer stays
    // stopped and no node is asked.
    engine.set_editor_hint(true);
    boot();
    StubSyncableNode node(1, 1, true);
    coordinator->register_sync(&node);
    engine.process_frames(60);
    EXPECT_TRUE(coordinator->get_node<Timer>(GameSyncCoordinator::SYNC_TIMER_NAME)->is_stopped());
    EXPECT_THAT(node.asked_on_ticks(), IsEmpty());
    EXPECT_EQ(engine.count_log_messages("thread started"), 0U);
    EXPECT_FALSE(coordinator->is_processing());
}

TEST_F(CoordinatorTest, ReadyStartsBothWorkerThreadsOnce) {
    boot();
    EXPECT_EQ(engine.count_log_messages("Broadcast outgoing messages thread started", "INFO"), 1U);
    EXPECT_EQ(engine.count_log_messages("Process incoming messages thread started", "INFO"), 1U);
    // A second call must leave the count at 2, so the workers start only once.
    coordinator->start_multiplayer_services();
    EXPECT_EQ(engine.count_log_messages("thread started"), 2U);
}

void send_score(GameSyncCoordinator &coordinator) {
    coordinator.send_nat_message(std::make_unique<game_events::GameScoreUpdated>(4));
}

// What the gateway does with one event: queued for every peer, or dropped unsent.
struct OutgoingCase {
    const char *name;
    bool online;
    std::function<void(GameSyncCoordinator &)> send;
    bool goes_out;
};

void PrintTo(const OutgoingCase &outgoing_case, std::ostream *out) {
    *out << outgoing_case.name;
}

class OutgoingEventTest : public CoordinatorTest, public testing::WithParamInterface<OutgoingCase> {};

TEST_P(OutgoingEventTest, EventGoesOutOrIsDropped) {
    boot();
    // Called after boot, so it replaces the two-player session that boot set up.
    set_online(GetParam().online);
    juice_agent_t *peer = open_stream(REMOTE_PLAYER);
    GetParam().send(*coordinator);
    // Voice always goes out and the queue keeps the order: once this marker is out, the event
    // before it was either sent already or never queued.
    constexpr std::uint8_t MARKER = 0xEE;
    coordinator->send_voice_message(voice_event(MARKER));

    ASSERT_TRUE(eventually([&] {
        const std::vector<std::string> sent = sent_to(peer);
        return !sent.empty() && read_sent(sent.back())->value == MARKER;
    }));
    const std::vector<std::string> sent = sent_to(peer);
    EXPECT_EQ(sent.size(), GetParam().goes_out ? 2U : 1U);
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 0U) << "dropping is silent";
}

// A game event goes out only while online. A NoEvent, a null event and a null voice event are
// dropped, while voice goes out even offline.
INSTANTIATE_TEST_SUITE_P(
    Gateway, OutgoingEventTest,
    testing::Values(OutgoingCase{"a game event while playing online goes out", true, &send_score, true},
                    OutgoingCase{"a game event while not playing online is dropped", false, &send_score, false},
                    OutgoingCase{
                        "a NoEvent is dropped", true,
                        [](GameSyncCoordinator &c) { c.send_nat_message(std::make_unique<game_events::NoEvent>()); },
                        false},
                    OutgoingCase{"an empty event is dropped", true,
                                 [](GameSyncCoordinator &c) { c.send_nat_message(nullptr); }, false},
                    OutgoingCase{"voice goes out while not playing online", false,
                                 [](GameSyncCoordinator &c) { c.send_voice_message(voice_event(1)); }, true},
                    OutgoingCase{"an empty voice event is dropped", false,
                                 [](GameSyncCoordinator &c) { c.send_voice_message(nullptr); }, false}),
    CaseName());

// Every peer gets every event, from any thread, each thread's events in its order.
TEST_F(CoordinatorTest, EventsFromSeveralThreadsReachEveryPeerInEachThreadsOrder) {
    boot();
    juice_agent_t *first_peer = open_stream(REMOTE_PLAYER);
    juice_agent_t *second_peer = open_stream(OTHER_REMOTE_PLAYER, REQUEST_ID + 1);
    // 200 scores and 200 voice frames come from two threads, and both peers must get all 400. The
    // test checks the order within each kind, not how the two threads interleave.
    constexpr int PER_THREAD = 200;
    std::thread scores([&] {
        for (int score = 0; score < PER_THREAD; ++score) {
            coordinator->send_nat_message(std::make_unique<game_events::GameScoreUpdated>(score));
        }
    });
    std::thread voices([&] {
        for (int frame = 0; frame < PER_THREAD; ++frame) {
            coordinator->send_voice_message(voice_event(static_cast<std::uint8_t>(frame)));
        }
    });
    scores.join();
    voices.join();

    for (juice_agent_t *peer : {first_peer, second_peer}) {
        ASSERT_TRUE(wait_for_sent(peer, 2 * PER_THREAD));
        std::vector<std::int64_t> score_order;
        std::vector<std::int64_t> voice_order;
        for (const std::string &datagram : sent_to(peer)) {
            const std::optional<SentMessage> message = read_sent(datagram);
            ASSERT_TRUE(message);
            (message->type == flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE ? voice_order : score_order)
                .push_back(message->value);
        }
        ASSERT_EQ(score_order.size(), static_cast<std::size_t>(PER_THREAD));
        ASSERT_EQ(voice_order.size(), static_cast<std::size_t>(PER_THREAD));
        for (int index = 0; index < PER_THREAD; ++index) {
            EXPECT_EQ(score_order[static_cast<std::size_t>(index)], index);
            // The voice value is the frame's first byte, so it wraps at 256. With 200 frames it
            // always equals the index.
            EXPECT_EQ(voice_order[static_cast<std::size_t>(index)], index % 256);
        }
    }
}

} // namespace
