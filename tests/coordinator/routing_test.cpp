// The incoming path: datagrams from the agents' threads, verified on the incoming thread and
// handed to the one observer of their kind; observer registration and its guarantee.
#include "coordinator_fixture.hpp"

#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/gold_collected.h"
#include "multiplayer/events/heartbeat_event.h"
#include "sample_messages.h"

#include <gmock/gmock.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace coordinator_test;
using Delivery = RecordingObserver::Delivery;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr auto SCORE = flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED;
constexpr auto GOLD = flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED;
constexpr auto HEARTBEAT = flatice::GAME_MESSAGE_TYPE_HEARTBEAT;

// Serialised messages whose routed value, as the Delivery records show it, is the score or the
// gold id.
Bytes score(std::int32_t value) {
    return serialised(game_events::GameScoreUpdated(value));
}
Bytes gold(std::int64_t id) {
    return serialised(game_events::GoldCollected(id));
}

class RoutingTest : public CoordinatorTest {
protected:
    // The sentinel observes heartbeats only, so markers never reach the observers a test
    // registers; captures are cleared after set-up, so log counts cover only the test itself.
    void SetUp() override {
        CoordinatorTest::SetUp();
        boot();
        peer = open_stream(REMOTE_PLAYER);
        coordinator->register_observer(sentinel);
        engine.clear_captures();
    }

    void TearDown() override {
        coordinator->unregister_observer(sentinel);
        CoordinatorTest::TearDown();
    }

    // The incoming thread takes datagrams in order: once the sentinel's marker arrived, every
    // datagram received before it was delivered or dropped.
    void receive_marker_and_wait() {
        const std::size_t before = sentinel.deliveries().size();
        // Each marker carries a new counter value; waiting for one delivery more than before means
        // this very marker arrived.
        receive(peer, serialised(game_events::HeartbeatEvent(REMOTE_PLAYER, ++markers)));
        ASSERT_TRUE(sentinel.wait_for_deliveries(before + 1));
    }

    // Counts log records from the coordinator's source file since SetUp cleared the captures.
    std::size_t coordinator_log_lines() const {
        std::size_t lines = 0;
        for (const auto &record : engine.log_records()) {
            lines += record.file == "game_sync_coordinator.cpp" ? 1 : 0;
        }
        return lines;
    }

    juice_agent_t *peer = nullptr;
    RecordingObserver sentinel{{HEARTBEAT}};
    std::int64_t markers = 0;
};

TEST_F(RoutingTest, MessagesReachTheObserverOfTheirKindWithTheirSenderInOrder) {
    RecordingObserver scores({SCORE});
    RecordingObserver golds({GOLD});
    coordinator->register_observer(&scores)->register_observer(golds);
    juice_agent_t *other_peer = open_stream(OTHER_REMOTE_PLAYER, REQUEST_ID + 1);

    // Two threads stand in for two ICE agents firing at once; order per sender must hold, while
    // the interleaving between senders is free.
    std::thread first_agent([&] {
        for (int value = 0; value < 50; ++value) {
            fake_juice::fire_recv(peer, as_datagram(score(value)));
            fake_juice::fire_recv(peer, as_datagram(gold(value)));
        }
    });
    std::thread second_agent([&] {
        for (int value = 0; value < 50; ++value) {
            fake_juice::fire_recv(other_peer, as_datagram(score(1000 + value)));
        }
    });
    first_agent.join();
    second_agent.join();
    // 100 scores, 50 from each agent; the gold kind gets only the first agent's 50.
    ASSERT_TRUE(scores.wait_for_deliveries(100));
    ASSERT_TRUE(golds.wait_for_deliveries(50));

    std::vector<Delivery> from_first;
    std::vector<Delivery> from_second;
    for (const Delivery &delivery : scores.deliveries()) {
        EXPECT_EQ(delivery.type, SCORE);
        (delivery.sender == REMOTE_PLAYER ? from_first : from_second).push_back(delivery);
    }
    ASSERT_EQ(from_first.size(), 50U);
    ASSERT_EQ(from_second.size(), 50U);
    const std::vector<Delivery> gold_deliveries = golds.deliveries();
    for (std::size_t index = 0; index < 50; ++index) {
        const auto value = static_cast<std::int64_t>(index);
        // At index i the first sender's score and gold and the second sender's score carry i, i
        // and 1000 + i, which proves the order per sender.
        EXPECT_EQ(from_first[index], (Delivery{REMOTE_PLAYER, SCORE, value}));
        EXPECT_EQ(from_second[index], (Delivery{OTHER_REMOTE_PLAYER, SCORE, 1000 + value}));
        EXPECT_EQ(gold_deliveries[index], (Delivery{REMOTE_PLAYER, GOLD, value}));
    }
    coordinator->unregister_observer(scores)->unregister_observer(&golds);
}

// The first observer of a kind keeps it; unregistering removes every kind the observer lists,
// whichever observer holds it.
TEST_F(RoutingTest, FirstObserverKeepsAKindAndUnregisteringRemovesEveryListedKind) {
    RecordingObserver first({SCORE});
    RecordingObserver second({SCORE, GOLD});
    // first registers SCORE before second does, so second ends up with GOLD alone.
    coordinator->register_observer(first)->register_observer(second);
    receive(peer, score(1));
    receive(peer, gold(2));
    receive_marker_and_wait();
    EXPECT_THAT(first.deliveries(), ElementsAre(Delivery{REMOTE_PLAYER, SCORE, 1}));
    EXPECT_THAT(second.deliveries(), ElementsAre(Delivery{REMOTE_PLAYER, GOLD, 2}));

    // Unregistering second drops both kinds it lists, including the SCORE that first holds, so
    // score 3 reaches nobody.
    coordinator->unregister_observer(second);
    receive(peer, score(3));
    receive(peer, gold(4));
    receive_marker_and_wait();
    EXPECT_EQ(first.deliveries().size(), 1U) << "the second observer's unregistration took the score kind too";
    EXPECT_EQ(second.deliveries().size(), 1U);

    // Registering first again restores its SCORE route.
    coordinator->register_observer(first);
    receive(peer, score(5));
    receive_marker_and_wait();
    EXPECT_EQ(first.deliveries().back(), (Delivery{REMOTE_PLAYER, SCORE, 5}));
    coordinator->unregister_observer(first);
}

// An observer may be destroyed as soon as its unregistration returned: a delivery that was
// running when unregistration began ends first, and no delivery starts afterwards.
TEST_F(RoutingTest, UnregisteringReturnsOnlyAfterTheRunningDeliveryEnded) {
    // Held by unique_ptr so the test can destroy it right after unregistration.
    auto observer = std::make_unique<RecordingObserver>(std::unordered_set{SCORE});
    coordinator->register_observer(*observer);
    std::mutex order_mutex;
    std::vector<std::string> order;
    const auto note = [&](const char *step) {
        const std::lock_guard lock(order_mutex);
        order.emplace_back(step);
    };
    // The delivery of score 1 then blocks inside the observer, on the incoming thread, until it is
    // released.
    observer->hold_next_delivery();
    observer->on_leaving_held_delivery([&] { note("delivery ended"); });
    receive(peer, score(1));
    ASSERT_TRUE(observer->wait_until_holding());

    std::atomic<bool> unregistering{false};
    // This thread plays the main thread, unregistering while the delivery is still held.
    std::thread main_thread_stand_in([&] {
        unregistering = true;
        coordinator->unregister_observer(*observer);
        note("unregistration returned");
    });
    ASSERT_TRUE(eventually([&] { return unregistering.load(); }));
    // Give the unregistration time to reach the lock; if it has not, the order below still holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    observer->release_held_delivery();
    main_thread_stand_in.join();
    // Had unregistration returned without waiting for the running delivery, the two notes would
    // appear in the opposite order.
    EXPECT_THAT(order, ElementsAre("delivery ended", "unregistration returned"));

    // The marker wait makes the incoming thread process score 2 after the observer has been
    // destroyed.
    observer.reset();
    receive(peer, score(2));
    receive_marker_and_wait();
}

// A datagram that fails verification, or whose kind nobody observes, is dropped without a log.
struct DroppedCase {
    const char *name;
    std::function<Bytes()> datagram;
};

// Lets googletest print a case by its name rather than by its bytes.
void PrintTo(const DroppedCase &dropped, std::ostream *out) {
    *out << dropped.name;
}

class DroppedDatagramTest : public RoutingTest, public testing::WithParamInterface<DroppedCase> {};

TEST_P(DroppedDatagramTest, IsDroppedSilentlyAndLaterMessagesStillArrive) {
    // Every kind but the sentinel's heartbeats and the enemy deaths.
    RecordingObserver everything(
        {SCORE, GOLD, flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE, flatice::GAME_MESSAGE_TYPE_PLAYER_ACTIONED,
         flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS, flatice::GAME_MESSAGE_TYPE_FALLING_SPEAR_SPAWNED,
         flatice::GAME_MESSAGE_TYPE_GOLD_SPAWNED, flatice::GAME_MESSAGE_TYPE_HEARTBEAT_PLAYER_DISCONNECTED});
    coordinator->register_observer(everything);
    // The bad datagram comes first and a valid score right after it, so only that score may be
    // delivered, and the coordinator must write no log.
    receive(peer, GetParam().datagram());
    receive(peer, score(9));
    receive_marker_and_wait();
    EXPECT_THAT(everything.deliveries(), ElementsAre(Delivery{REMOTE_PLAYER, SCORE, 9}));
    EXPECT_EQ(coordinator_log_lines(), 0U);
    coordinator->unregister_observer(everything);
}

// A message with the given type tag, built by the sample helpers; the case names below say which
// tags verify.
Bytes with_tag(std::uint8_t tag) {
    flatbuffers::FlatBufferBuilder builder;
    return wire_samples::finish_game_message(builder, tag, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, DroppedDatagramTest,
    testing::Values(DroppedCase{"bytes that are no message", [] { return Bytes(40, 0xAB); }},
                    DroppedCase{"a datagram of 11 bytes",
                                [] {
                                    Bytes bytes = score(1);
                                    bytes.resize(11);
                                    return bytes;
                                }},
                    DroppedCase{"a cut message",
                                [] {
                                    Bytes bytes = score(1);
                                    bytes.resize(bytes.size() - 2);
                                    return bytes;
                                }},
                    DroppedCase{"tag 0, which verifies", [] { return with_tag(0); }},
                    DroppedCase{"tag 11, which verifies", [] { return with_tag(11); }},
                    DroppedCase{"a score message without its struct", [] { return with_tag(SCORE); }},
                    DroppedCase{
                        "a kind nobody observes",
                        [] { return wire_samples::build_game_message(flatice::GAME_MESSAGE_TYPE_ENEMY_DIED); }}),
    CaseName());

// A voice message may verify without its table: it still reaches its observer, which treats
// it as carrying nothing.
TEST_F(RoutingTest, VoiceMessageWithoutItsTableStillReachesItsObserver) {
    // Expects exactly one delivery, with value 0.
    RecordingObserver voice({flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE});
    coordinator->register_observer(voice);
    receive(peer, with_tag(flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE));
    receive_marker_and_wait();
    EXPECT_THAT(voice.deliveries(), ElementsAre(Delivery{REMOTE_PLAYER, flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE, 0}));
    coordinator->unregister_observer(voice);
}

// The message handler stays installed while the lobby holds the other two callbacks.
TEST_F(RoutingTest, MessagesStillArriveWhileTheLobbyHoldsTheOtherCallbacks) {
    RecordingObserver scores({SCORE});
    coordinator->register_observer(scores);
    // The lobby replaces the gathering and state callbacks; the score that follows must still
    // arrive.
    traversal->set_on_candidate_gathering_complete([](std::int64_t, std::int64_t, bool) {})
        ->set_on_candidate_state_changed([](std::int64_t, std::int64_t, ICEConnectionState) {});
    receive(peer, score(3));
    ASSERT_TRUE(scores.wait_for_deliveries(1));

    // After clear_callbacks, score 4 has no handler and is lost; reclaim_ice_callbacks reinstalls
    // the handler and returns the coordinator for chaining, so score 5 arrives.
    traversal->clear_callbacks();
    receive(peer, score(4));
    EXPECT_EQ(coordinator->reclaim_ice_callbacks(), coordinator);
    receive(peer, score(5));
    ASSERT_TRUE(scores.wait_for_deliveries(2));
    // The marker after score 5 rules out score 4 turning up late.
    receive_marker_and_wait();
    EXPECT_THAT(scores.deliveries(), ElementsAre(Delivery{REMOTE_PLAYER, SCORE, 3}, Delivery{REMOTE_PLAYER, SCORE, 5}));
    coordinator->unregister_observer(scores);
}

} // namespace
