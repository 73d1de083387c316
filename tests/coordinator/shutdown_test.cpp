// Shut-down: the queues drained at destruction without blocking, and the coordinator and the
// traversal manager freed in either order while an agent's thread keeps delivering datagrams
// and the broadcast thread keeps sending. Under the sanitizers a handler that ran on a freed
// coordinator, or a broadcast into a freed transport, fails the test.
#include "coordinator_fixture.hpp"

#include "multiplayer/events/game_score_updated.h"

#include <gmock/gmock.h>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/memory.hpp>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace {

using namespace coordinator_test;
using namespace godot;

// Ends the process if the guarded scope outlives the wait limit, so a blocking drain fails the
// test instead of hanging it.
class Watchdog {
public:
    // The guard thread starts inside the initializer and waits up to WAIT_LIMIT for done. If it is
    // still false at the limit, it prints the scope's name and aborts the whole process, because a
    // destructor blocked on the test thread cannot be interrupted any other way. The guard is
    // declared last, so mutex, finished and done are constructed before the thread touches them.
    explicit Watchdog(const char *what)
        : guard([this, what] {
              std::unique_lock lock(mutex);
              if (!finished.wait_for(lock, WAIT_LIMIT, [this] { return done; })) {
                  std::fprintf(stderr, "%s did not finish\n", what);
                  std::abort();
              }
          }) {}

    // done is set under the mutex before notifying, so the guard cannot check the predicate, miss
    // the wakeup and then sleep until the limit. The join must come before the members are
    // destroyed, because the guard thread still uses them.
    ~Watchdog() {
        {
            const std::lock_guard lock(mutex);
            done = true;
        }
        finished.notify_all();
        guard.join();
    }

    // The guard thread captured this, so the object must stay at one address for its whole life.
    Watchdog(const Watchdog &) = delete;
    Watchdog &operator=(const Watchdog &) = delete;

private:
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread guard;
};

// With the parameter true, the coordinator booted and then left the tree, which joined its
// workers. With it false, the coordinator never entered the tree, so no worker ever ran. Either
// way, nothing consumes the queues while items pile up.
class DrainTest : public CoordinatorTest, public testing::WithParamInterface<bool> {};

// Three events and two datagrams still queued when the coordinator goes: the drain counts them
// and waits once per item on semaphores that were posted once per item.
TEST_P(DrainTest, QueuedItemsAreCountedAtDestructionWithoutBlocking) {
    const bool left_the_tree = GetParam();
    // Leaving the tree joins both worker threads, each logged once, so the events and datagrams
    // sent afterwards stay queued. Outgoing here is one score and two voice frames, 3 in all. In
    // the other branch it is three voice frames, also 3. Voice is queued whether or not a session
    // is online, so the branch with no booted session sends only voice.
    if (left_the_tree) {
        boot();
        engine.root()->remove_child(coordinator);
        EXPECT_EQ(engine.count_log_messages("Broadcast outgoing messages thread successfully joined", "WARNING"), 1U);
        EXPECT_EQ(engine.count_log_messages("Process incoming messages thread successfully joined", "WARNING"), 1U);
        EXPECT_EQ(engine.count_log_messages("Broadcast outgoing messages thread stopped", "WARNING"), 1U);
        EXPECT_EQ(engine.count_log_messages("Process incoming messages thread stopped", "WARNING"), 1U);
        coordinator->send_nat_message(std::make_unique<game_events::GameScoreUpdated>(1));
    } else {
        coordinator = make_coordinator();
        coordinator->send_voice_message(voice_event(1));
    }
    coordinator->send_voice_message(voice_event(2));
    coordinator->send_voice_message(voice_event(3));
    // The datagrams arrive from a thread of their own, as an agent callback would deliver them.
    // The second datagram does not parse, yet the drain is expected to count both, giving 2
    // incoming.
    on_agent_thread([&] {
        const std::string score = as_datagram(serialised(game_events::GameScoreUpdated(1)));
        coordinator->unsafe_ice_message(REMOTE_PLAYER, REQUEST_ID, score);
        coordinator->unsafe_ice_message(REMOTE_PLAYER, REQUEST_ID, "not a message");
    });
    {
        // Only the destruction is guarded. If the drain waited on a semaphore more times than it
        // was posted, memdelete would block and the watchdog would abort after WAIT_LIMIT.
        const Watchdog watchdog("destroying the coordinator");
        memdelete(coordinator);
        coordinator = nullptr;
    }
    EXPECT_EQ(engine.count_log_messages("Cleared 3 outgoing messages", "INFO"), 1U);
    EXPECT_EQ(engine.count_log_messages("Cleared 2 incoming messages", "INFO"), 1U);
}

// Names the two instances NeverInTheTree for false and AfterLeavingTheTree for true.
INSTANTIATE_TEST_SUITE_P(Coordinators, DrainTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &each) {
                             return each.param ? "AfterLeavingTheTree" : "NeverInTheTree";
                         });

// The two engine-shutdown cases differ only in the boot order that SetUp picks.
enum class Freeing {
    COORDINATOR_THEN_TRAVERSAL_MANAGER,
    TRAVERSAL_MANAGER_THEN_COORDINATOR,
    ENGINE_SHUTDOWN_IN_PROJECT_ORDER,
    ENGINE_SHUTDOWN_WITH_TRAVERSAL_MANAGER_LAST,
};

struct FreeingCase {
    const char *name;
    Freeing freeing;
};

// Found by googletest through argument-dependent lookup, so failures print the case's name instead
// of raw bytes.
void PrintTo(const FreeingCase &freeing, std::ostream *out) {
    *out << freeing.name;
}

class FreeingOrderTest : public CoordinatorTest, public testing::WithParamInterface<FreeingCase> {
protected:
    void SetUp() override {
        CoordinatorTest::SetUp();
        // Only the last case boots the coordinator before the traversal manager. Every other case
        // boots in the project's order, traversal manager first.
        const bool traversal_manager_last = GetParam().freeing == Freeing::ENGINE_SHUTDOWN_WITH_TRAVERSAL_MANAGER_LAST;
        boot(traversal_manager_last ? Order::COORDINATOR_FIRST : Order::TRAVERSAL_MANAGER_FIRST);
        // Destroying a real agent joins its thread: the fake stops the delivering thread there.
        fake_juice::set_script({.on_destroy = [this](juice_agent_t *) { stop_agent_thread(); }});
        // The agent is opened after boot, so the worker threads already exist when datagrams start
        // arriving.
        peer = open_stream(REMOTE_PLAYER);
        coordinator->register_observer(scores);
        // Fires the same score datagram in a loop until stopping is set, counting each fire in
        // delivered. It therefore keeps delivering while nodes are freed.
        agent_thread = std::thread([this] {
            const std::string datagram = as_datagram(serialised(game_events::GameScoreUpdated(1)));
            while (!stopping.load()) {
                fake_juice::fire_recv(peer, datagram);
                delivered.fetch_add(1);
            }
        });
        // Ten recorded scores prove that datagrams flow from the agent through the incoming thread
        // to the observer before anything is freed.
        ASSERT_TRUE(scores.wait_for_deliveries(10));
        // Keeps the broadcast thread busy inside the transport.
        for (int score = 0; score < 2000; ++score) {
            coordinator->send_nat_message(std::make_unique<game_events::GameScoreUpdated>(score));
        }
    }

    void TearDown() override {
        // The thread must be joined before the std::thread member is destroyed, or std::terminate
        // runs. Joining it first also ends the deliveries before the engine shuts down.
        stop_agent_thread();
        CoordinatorTest::TearDown();
    }

    // Runs both from the fake's on_destroy and from TearDown. The joinable check makes the second
    // call a no-op.
    void stop_agent_thread() {
        stopping = true;
        if (agent_thread.joinable()) {
            agent_thread.join();
        }
    }

    // Datagrams keep arriving at the transport for a while.
    void let_the_agent_deliver() {
        // Waits for 100 more fires after the current count, or for stopping, which the fake's
        // on_destroy sets once the agent is destroyed. This way, with only the coordinator freed,
        // datagrams still reach the live transport for a while.
        const int from = delivered.load();
        ASSERT_TRUE(eventually([&] { return delivered.load() >= from + 100 || stopping.load(); }));
    }

    // Gives the index of the first log line containing the text, or messages.size() when there is
    // none. Comparing with size therefore means the line was found, and comparing two positions
    // means it was logged earlier. Each call reads the log afresh.
    std::size_t position_of(const std::string &text) const {
        const std::vector<std::string> messages = engine.log_messages();
        const auto found = std::find_if(messages.begin(), messages.end(), [&](const std::string &message) {
            return message.find(text) != std::string::npos;
        });
        return static_cast<std::size_t>(found - messages.begin());
    }

    juice_agent_t *peer = nullptr;
    RecordingObserver scores{{flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED}};
    std::thread agent_thread;
    std::atomic<bool> stopping{false};
    std::atomic<int> delivered{0};
};

TEST_P(FreeingOrderTest, TransportOutlivesTheWorkersAndNoHandlerRunsOnAFreedCoordinator) {
    // In the first case, a freed coordinator must receive no handler calls while the agent keeps
    // firing. In the second, the coordinator outlives the transport, so its send must be dropped
    // and reclaim_ice_callbacks must return the coordinator for chaining. The engine cases let
    // engine.shutdown free the nodes itself.
    switch (GetParam().freeing) {
        case Freeing::COORDINATOR_THEN_TRAVERSAL_MANAGER:
            memdelete(coordinator);
            let_the_agent_deliver();
            memdelete(traversal);
            break;
        case Freeing::TRAVERSAL_MANAGER_THEN_COORDINATOR:
            memdelete(traversal);
            // Left alone, the coordinator drops what it is given.
            coordinator->send_nat_message(std::make_unique<game_events::GameScoreUpdated>(1));
            EXPECT_EQ(coordinator->reclaim_ice_callbacks(), coordinator);
            memdelete(coordinator);
            break;
        case Freeing::ENGINE_SHUTDOWN_IN_PROJECT_ORDER:
        case Freeing::ENGINE_SHUTDOWN_WITH_TRAVERSAL_MANAGER_LAST:
            engine.shutdown();
            break;
    }
    // TearDown has not run yet, so only the fake's on_destroy can have set stopping. True
    // therefore means the transport destroyed its agent.
    EXPECT_TRUE(stopping.load()) << "the transport closed its agent";

    // Both worker joins must be logged before the transport's close, so the broadcast thread can
    // no longer send into a freed transport. The ASSERT first makes sure the close line exists,
    // and a "Cleared " line shows that the drain ran.
    const std::size_t transport_closed = position_of("Closing Juice session...");
    const std::vector<std::string> messages = engine.log_messages();
    ASSERT_LT(transport_closed, messages.size());
    EXPECT_LT(position_of("Broadcast outgoing messages thread successfully joined"), transport_closed);
    EXPECT_LT(position_of("Process incoming messages thread successfully joined"), transport_closed);
    EXPECT_LT(position_of("Cleared "), messages.size());
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
}

// CaseName gives the instances the names case0 to case3, and PrintTo shows each case's
// description.
INSTANTIATE_TEST_SUITE_P(
    Orders, FreeingOrderTest,
    testing::Values(FreeingCase{"coordinator freed first", Freeing::COORDINATOR_THEN_TRAVERSAL_MANAGER},
                    FreeingCase{"traversal manager freed first", Freeing::TRAVERSAL_MANAGER_THEN_COORDINATOR},
                    FreeingCase{"engine shut down, project order", Freeing::ENGINE_SHUTDOWN_IN_PROJECT_ORDER},
                    FreeingCase{"engine shut down, traversal manager after the coordinator",
                                Freeing::ENGINE_SHUTDOWN_WITH_TRAVERSAL_MANAGER_LAST}),
    CaseName());

} // namespace
