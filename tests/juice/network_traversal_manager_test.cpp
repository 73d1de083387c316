// NetworkTraversalManager over the scripted fake of the juice functions: the request ids it
// keeps, what it hands to the transport, and the guarantee of its callback setters.
#include "fake_juice.hpp"
#include "report_recorder.hpp"

#include "autoload/network_traversal_manager.h"
#include "multiplayer/juice/juice_manager.h"

#include "class_registration.hpp"

#include <gmock/gmock.h>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace godot;
using testing::ElementsAre;
using testing::IsEmpty;

// PLAYER and REQUEST_ID are the ids most tests use, so reports such as "lobby message 5 7 a" read
// as player 5 and request 7.
constexpr std::int64_t PLAYER = 5;
constexpr std::int64_t REQUEST_ID = 7;
// The lowest int64_t value; the first test checks that the node's NO_ICE_REQUEST_ID equals it, so
// later tests can compare against this constant.
constexpr std::int64_t NO_REQUEST_ID = std::numeric_limits<std::int64_t>::min();

// Only request_id and player_id are set; every other option keeps its default.
ICEOptions options_for(std::int64_t player_id, std::int64_t request_id = REQUEST_ID) {
    ICEOptions options;
    options.request_id = request_id;
    options.player_id = player_id;
    return options;
}

class NetworkTraversalManagerTest : public godot::standin::testing::EngineTest {
protected:
    void SetUp() override {
        // The fake is reset before the node enters the tree, so the log settings and agents the
        // tests read come only from this node.
        fake_juice::reset();
        test_support::register_runtime_classes<NetworkTraversalManager>();
        node = memnew(NetworkTraversalManager);
        node->set_name("GlobalNetworkTraversalManager");
        engine.boot({node});
    }

    // Expects creation to succeed and returns the handle of the agent the fake recorded last, the
    // one just created; fake_juice::agent(n) follows creation order, so the first stream is
    // agent(0) and the second is agent(1).
    juice_agent_t *open_stream(std::int64_t player_id, std::int64_t request_id = REQUEST_ID) {
        EXPECT_TRUE(node->create_stream(options_for(player_id, request_id)));
        return fake_juice::agents().back().handle;
    }

    // Installs callbacks that record every report under the given name.
    void install_recording_callbacks(const std::string &name) {
        // The setters chain because each returns the node; the name prefix shows which
        // installation handled a report, and name is captured by copy so the lambdas outlive the
        // argument.
        node->set_on_candidate_gathering_complete([this, name](std::int64_t player, std::int64_t request, bool) {
                reports.record(name + " gathering " + std::to_string(player) + " " + std::to_string(request));
            })
            ->set_on_candidate_state_changed(
                [this, name](std::int64_t player, std::int64_t request, ICEConnectionState) {
                    reports.record(name + " state " + std::to_string(player) + " " + std::to_string(request));
                })
            ->set_on_message([this, name](std::int64_t player, std::int64_t request, const std::string_view &bytes) {
                reports.record(name + " message " + std::to_string(player) + " " + std::to_string(request) + " " +
                               std::string(bytes));
            });
    }

    NetworkTraversalManager *node = nullptr;
    fake_juice::ReportRecorder reports;
};

// Booting sets the juice log level to INFO and the handler to JuiceManager::juice_logger, and
// leaves processing, physics processing and input processing off.
TEST_F(NetworkTraversalManagerTest, EnteringTheTreeSetsUpTheLibraryLogAndReadySwitchesProcessingOff) {
    EXPECT_EQ(fake_juice::log_level(), JUICE_LOG_LEVEL_INFO);
    EXPECT_EQ(fake_juice::log_handler(), &JuiceManager::juice_logger);
    EXPECT_FALSE(node->is_processing());
    EXPECT_FALSE(node->is_physics_processing());
    EXPECT_FALSE(node->is_processing_input());
    EXPECT_EQ(NetworkTraversalManager::NO_ICE_REQUEST_ID, NO_REQUEST_ID);
}

// Trace: player 5 gets request 41 and player 6 gets request 42; disconnecting 5 forgets only 41;
// stop_ice_manager returns the node, forgets 42 and destroys agent(1), the stream of player 6.
TEST_F(NetworkTraversalManagerTest, RequestIdIsKeptFromCreationUntilDisconnectOrStop) {
    EXPECT_EQ(node->get_ice_request_id(PLAYER), NO_REQUEST_ID);
    open_stream(PLAYER, 41);
    open_stream(6, 42);
    EXPECT_EQ(node->get_ice_request_id(PLAYER), 41);
    EXPECT_EQ(node->get_stream_id(PLAYER), 41);

    EXPECT_TRUE(node->disconnect_player(PLAYER));
    EXPECT_EQ(node->get_ice_request_id(PLAYER), NO_REQUEST_ID);
    EXPECT_EQ(node->get_ice_request_id(6), 42);

    EXPECT_EQ(node->stop_ice_manager(), node);
    EXPECT_EQ(node->get_ice_request_id(6), NO_REQUEST_ID);
    EXPECT_EQ(node->get_stream_id(6), std::nullopt);
    EXPECT_TRUE(fake_juice::agent(1).destroyed);
}

TEST_F(NetworkTraversalManagerTest, StreamThatCannotBeCreatedStillRecordsItsRequestId) {
    // With creation scripted to fail, create_stream returns false, yet request 41 is kept while
    // get_stream_id stays empty, so the two lookups are tracked apart.
    fake_juice::set_script({.create_fails = true});
    EXPECT_FALSE(node->create_stream(options_for(PLAYER, 41)));
    EXPECT_EQ(node->get_ice_request_id(PLAYER), 41);
    EXPECT_EQ(node->get_stream_id(PLAYER), std::nullopt);
}

TEST_F(NetworkTraversalManagerTest, DisconnectOfAPlayerWithoutAnAgentStillForgetsItsRequestId) {
    fake_juice::set_script({.create_fails = true});
    node->create_stream(options_for(PLAYER, 41));
    // disconnect_player returns false when the player has no agent, but it still clears the
    // request id.
    EXPECT_FALSE(node->disconnect_player(PLAYER));
    EXPECT_EQ(node->get_ice_request_id(PLAYER), NO_REQUEST_ID);
}

// A zero-length buffer returns true and sends nothing, both with no stream and with one, even when
// its data pointer is non-null; only the 4-byte buffer reaches the agent, as "ping".
TEST_F(NetworkTraversalManagerTest, EmptyBufferIsNotSentAndCountsAsSent) {
    std::string bytes = "ping";
    EXPECT_TRUE(node->broadcast({reinterpret_cast<std::uint8_t *>(bytes.data()), 0}));
    open_stream(PLAYER);
    EXPECT_TRUE(node->broadcast({nullptr, 0}));
    EXPECT_THAT(fake_juice::agent(0).sent, IsEmpty());

    EXPECT_TRUE(node->broadcast({reinterpret_cast<std::uint8_t *>(bytes.data()), 4}));
    EXPECT_THAT(fake_juice::agent(0).sent, ElementsAre("ping"));
}

TEST_F(NetworkTraversalManagerTest, DescriptionsPassThroughToThePlayersAgent) {
    fake_juice::set_script({.local_description = "v=0\r\n"});
    juice_agent_t *agent = open_stream(PLAYER);
    // There is no description until the fake reports that gathering is done, and then there is the
    // scripted local one; connect_ice_player passes the remote text to that player's agent and
    // returns false for player 6, which has no stream.
    EXPECT_EQ(node->get_ice_sdp_string(PLAYER), std::nullopt);
    fake_juice::fire_gathering_done(agent);
    EXPECT_EQ(node->get_ice_sdp_string(PLAYER), "v=0\r\n");
    EXPECT_TRUE(node->connect_ice_player(PLAYER, "remote"));
    EXPECT_THAT(fake_juice::agent(0).remote_descriptions, ElementsAre("remote"));
    EXPECT_FALSE(node->connect_ice_player(6, "remote"));
}

// The transport refers to the node's callbacks: a replacement reaches every existing agent.
TEST_F(NetworkTraversalManagerTest, ReplacedCallbacksServeEveryAgentAtOnce) {
    install_recording_callbacks("lobby");
    fake_juice::set_script({.local_description = "v=0\r\n"});
    juice_agent_t *first = open_stream(PLAYER);
    juice_agent_t *second = open_stream(6, 8);
    // "a" arrives before the replacement and goes to lobby; after it, both agents that already
    // existed report to coordinator, each with its own player and request pair (5 7 and 6 8).
    fake_juice::fire_recv(first, "a");
    install_recording_callbacks("coordinator");
    fake_juice::fire_recv(first, "b");
    fake_juice::fire_recv(second, "c");
    fake_juice::fire_state_changed(second, JUICE_STATE_COMPLETED);
    fake_juice::fire_gathering_done(first);
    EXPECT_THAT(reports.take(),
                ElementsAre("lobby message 5 7 a", "coordinator message 5 7 b", "coordinator message 6 8 c",
                            "coordinator state 6 8", "coordinator gathering 5 7"));
}

TEST_F(NetworkTraversalManagerTest, AfterClearingTheCallbacksReportsReachNobody) {
    install_recording_callbacks("lobby");
    fake_juice::set_script({.local_description = "v=0\r\n"});
    juice_agent_t *agent = open_stream(PLAYER);
    // clear_callbacks returns the node; reports that arrive afterwards do not throw, record
    // nothing and log no ERROR.
    EXPECT_EQ(node->clear_callbacks(), node);
    EXPECT_NO_THROW(fake_juice::fire_recv(agent, "dropped"));
    EXPECT_NO_THROW(fake_juice::fire_state_changed(agent, JUICE_STATE_FAILED));
    EXPECT_NO_THROW(fake_juice::fire_gathering_done(agent));
    EXPECT_THAT(reports.take(), IsEmpty());
    EXPECT_EQ(engine.count_log_messages("", "ERROR"), 0U);
}

TEST_F(NetworkTraversalManagerTest, DestroyingTheNodeClosesEveryAgent) {
    open_stream(PLAYER);
    open_stream(6);
    // Shutting the engine down destroys the node, and both agents are then marked destroyed.
    engine.shutdown();
    EXPECT_TRUE(fake_juice::agent(0).destroyed);
    EXPECT_TRUE(fake_juice::agent(1).destroyed);
}

// A callback blocked inside one report, the replacement it must wait for, and the report that
// gets it going again.
class Gate {
public:
    // Marks entry and wakes wait_until_entered, then blocks until opened; "running callback ended"
    // is recorded after the block, so its place in events shows whether the replacement returned
    // first.
    void enter_and_wait() {
        std::unique_lock lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [this] { return opened; });
        events.emplace_back("running callback ended");
    }

    // Holds the test thread until the old callback is inside the gate, so the replacement starts
    // while that callback is still running.
    void wait_until_entered() {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }

    // The notify lets open_after_a_chance_to_return wake at once instead of waiting out its 200
    // ms.
    void note_replacement_returned() {
        const std::lock_guard lock(mutex);
        events.emplace_back("replacement returned");
        changed.notify_all();
    }

    // A replacement that does not wait for the running callback returns now: give it the chance
    // to show that, then let the callback end.
    void open_after_a_chance_to_return() {
        std::unique_lock lock(mutex);
        // A replacement that waits for the callback records nothing, so this wait times out after
        // 200 ms; one that does not wait puts "replacement returned" first and the order check
        // fails.
        changed.wait_for(lock, std::chrono::milliseconds(200), [this] { return !events.empty(); });
        opened = true;
        changed.notify_all();
    }

    // Returns a copy taken under the lock, because events is also written from the other threads.
    std::vector<std::string> order() const {
        const std::lock_guard lock(mutex);
        return events;
    }

private:
    // mutable so that order(), which is const, can lock it.
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool opened = false;
    std::vector<std::string> events;
};

struct ReplacementCase {
    const char *name;
    // Installs a callback that blocks in the gate.
    std::function<void(NetworkTraversalManager &, Gate &)> install_blocking;
    // Makes the agent report, on the calling thread.
    std::function<void(juice_agent_t *)> report;
    // Replaces the blocking callback by one that calls the given function, or clears it.
    std::function<void(NetworkTraversalManager &, std::function<void()>)> replace;
    // How many times the replacement should run for the final report: 1 for a setter, 0 for
    // clear_callbacks, which installs nothing.
    int calls_after_replacement;
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const ReplacementCase &replacement_case, std::ostream *out) {
    *out << replacement_case.name;
}

class CallbackReplacementTest : public NetworkTraversalManagerTest,
                                public testing::WithParamInterface<ReplacementCase> {};

// Once a setter (or clear_callbacks) has returned, the callback it replaced has ended and is
// never called again, so its owner may be freed.
TEST_P(CallbackReplacementTest, ReturnsOnlyAfterTheRunningCallbackEnded) {
    // The local description is scripted as in the other tests that report gathering; the blocking
    // callback is installed before the stream is opened.
    fake_juice::set_script({.local_description = "v=0\r\n"});
    Gate gate;
    GetParam().install_blocking(*node, gate);
    juice_agent_t *agent = open_stream(PLAYER);

    // This thread's report enters the gate and blocks there until the main thread opens it.
    std::thread agent_thread([&] { GetParam().report(agent); });
    gate.wait_until_entered();
    std::atomic<int> new_calls{0};
    // The replacement runs on its own thread, so a setter that waits for the running callback
    // blocks here rather than on the thread that opens the gate.
    std::thread replacing([&] {
        GetParam().replace(*node, [&new_calls] { ++new_calls; });
        gate.note_replacement_returned();
    });
    // Opening the gate only after the chance to return ends the old callback; both threads can
    // then finish and be joined.
    gate.open_after_a_chance_to_return();
    replacing.join();
    agent_thread.join();

    // The next report reaches the replacement only: the old callback would end once more.
    GetParam().report(agent);
    // The old callback ended before the setter returned, and the final report did not reach it,
    // since ending again would add another event.
    EXPECT_THAT(gate.order(), ElementsAre("running callback ended", "replacement returned"));
    EXPECT_EQ(new_calls.load(), GetParam().calls_after_replacement);
}

// Four cases, each named after the call under test, and that name is also used as the test's name.
INSTANTIATE_TEST_SUITE_P(
    Setters, CallbackReplacementTest,
    testing::Values(
        ReplacementCase{"set_on_candidate_gathering_complete",
                        [](NetworkTraversalManager &node, Gate &gate) {
                            node.set_on_candidate_gathering_complete(
                                [&gate](std::int64_t, std::int64_t, bool) { gate.enter_and_wait(); });
                        },
                        [](juice_agent_t *agent) { fake_juice::fire_gathering_done(agent); },
                        [](NetworkTraversalManager &node, std::function<void()> called) {
                            node.set_on_candidate_gathering_complete(
                                [called](std::int64_t, std::int64_t, bool) { called(); });
                        },
                        1},
        ReplacementCase{"set_on_candidate_state_changed",
                        [](NetworkTraversalManager &node, Gate &gate) {
                            node.set_on_candidate_state_changed(
                                [&gate](std::int64_t, std::int64_t, ICEConnectionState) { gate.enter_and_wait(); });
                        },
                        [](juice_agent_t *agent) { fake_juice::fire_state_changed(agent, JUICE_STATE_FAILED); },
                        [](NetworkTraversalManager &node, std::function<void()> called) {
                            node.set_on_candidate_state_changed(
                                [called](std::int64_t, std::int64_t, ICEConnectionState) { called(); });
                        },
                        1},
        ReplacementCase{"set_on_message",
                        [](NetworkTraversalManager &node, Gate &gate) {
                            node.set_on_message([&gate](std::int64_t, std::int64_t, const std::string_view &) {
                                gate.enter_and_wait();
                            });
                        },
                        [](juice_agent_t *agent) { fake_juice::fire_recv(agent, "datagram"); },
                        [](NetworkTraversalManager &node, std::function<void()> called) {
                            node.set_on_message(
                                [called](std::int64_t, std::int64_t, const std::string_view &) { called(); });
                        },
                        1},
        ReplacementCase{"clear_callbacks",
                        [](NetworkTraversalManager &node, Gate &gate) {
                            // clear_callbacks is tested through the message callback; with nothing
                            // installed afterwards, the final report reaches no one.
                            node.set_on_message([&gate](std::int64_t, std::int64_t, const std::string_view &) {
                                gate.enter_and_wait();
                            });
                        },
                        [](juice_agent_t *agent) { fake_juice::fire_recv(agent, "datagram"); },
                        [](NetworkTraversalManager &node, std::function<void()>) { node.clear_callbacks(); }, 0}),
    [](const testing::TestParamInfo<ReplacementCase> &param_info) { return std::string(param_info.param.name); });

} // namespace
