// The coordinator's ICE handlers, reached from the agents' threads through the transport: a
// failed link removed on the main thread and announced once, other states and gathering
// results only logged.
#include "coordinator_fixture.hpp"

#include <gmock/gmock.h>
#include <godot_standin/callable_function.hpp>

#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace coordinator_test;
using namespace godot;
using testing::ElementsAre;
using testing::IsEmpty;

// The warning a failed link of player 2 produces, without its tail: each test appends "true" or
// "false" (whether a stream was removed) and the Ice uid, so one constant covers both the report
// that removes the stream and a later one that finds none.
const std::string FAILURE_LINE = "Player 2 disconnected due to ICE connection failure. Removed from streams: ";

class IceHandlersTest : public CoordinatorTest {
protected:
    void SetUp() override {
        CoordinatorTest::SetUp();
        // Boots the coordinator first so that the carrier and traversal objects used below exist.
        boot();
        listener = engine.add_to_root(memnew(Node));
        // The listener node only owns the callable; `record` stores the player id when exactly one
        // argument arrives and -1 for any other count, so a wrong signal signature shows up in the
        // expectations.
        const Callable record = standin::make_function_callable(
            [this](const Variant **arguments, int count) {
                disconnected.push_back(count == 1 ? static_cast<std::int64_t>(*arguments[0]) : -1);
                return Variant();
            },
            listener);
        carrier->connect(GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED, record);
        peer = open_stream(REMOTE_PLAYER);
    }

    // Fires the fake transport's state callback from an agent thread rather than the test's own,
    // so the handler has to hand the removal over to the main thread.
    static void report_state(juice_agent_t *agent, juice_state_t state) {
        on_agent_thread([&] { fake_juice::fire_state_changed(agent, state); });
    }

    Node *listener = nullptr;
    juice_agent_t *peer = nullptr;
    // Main thread: the signal's handler.
    std::vector<std::int64_t> disconnected;
};

// The destroy hook records the thread of each destruction under a mutex, since it may run off the
// main thread; the test then expects exactly one destruction, on the test's thread.
TEST_F(IceHandlersTest, FailedLinkIsRemovedOnTheMainThreadAndAnnouncedOnce) {
    std::mutex destroyed_mutex;
    std::vector<std::thread::id> destroyed_on;
    fake_juice::set_script({.on_destroy = [&](juice_agent_t *) {
        const std::lock_guard lock(destroyed_mutex);
        destroyed_on.push_back(std::this_thread::get_id());
    }});

    report_state(peer, JUICE_STATE_FAILED);
    // Right after the report the agent still exists, so the removal waits for a frame.
    EXPECT_FALSE(fake_juice::agent(0).destroyed) << "the agent's thread only defers the removal";
    ASSERT_TRUE(frames_until([&] { return !disconnected.empty(); }));
    // Extra frames after the first announcement give a duplicate announcement or a second
    // destruction the chance to appear.
    engine.process_frames(5);

    EXPECT_THAT(disconnected, ElementsAre(REMOTE_PLAYER));
    EXPECT_TRUE(fake_juice::agent(0).destroyed);
    {
        const std::lock_guard lock(destroyed_mutex);
        EXPECT_THAT(destroyed_on, ElementsAre(std::this_thread::get_id()));
    }
    EXPECT_EQ(traversal->get_ice_request_id(REMOTE_PLAYER), NetworkTraversalManager::NO_ICE_REQUEST_ID);
    // "true" means a stream was removed; uid 7 is REQUEST_ID's link.
    EXPECT_EQ(engine.count_log_messages(FAILURE_LINE + "true. Ice uid: 7", "WARNING"), 1U);

    // A second report of the same link, sent before the agent went, finds no agent.
    on_agent_thread([&] {
        // Calls the handler directly with the link's old request id, as a report queued before the
        // removal would.
        coordinator->unsafe_ice_candidate_state_changed(REMOTE_PLAYER, REQUEST_ID, ICEConnectionState::FAILED);
    });
    ASSERT_TRUE(frames_until([&] { return engine.count_log_messages(FAILURE_LINE + "false. Ice uid: 7") == 1; }));
    engine.process_frames(5);
    // Still a single announcement and no engine error: the stale report only logs "false".
    EXPECT_THAT(disconnected, ElementsAre(REMOTE_PLAYER));
    EXPECT_EQ(engine.count_engine_errors(""), 0U);
}

TEST_F(IceHandlersTest, FailedLinkOfOnePlayerLeavesTheOthersConnected) {
    juice_agent_t *other_peer = open_stream(OTHER_REMOTE_PLAYER, REQUEST_ID + 1);
    // A disconnected state is handled like a failure, for whichever player it names.
    report_state(other_peer, JUICE_STATE_DISCONNECTED);
    ASSERT_TRUE(frames_until([&] { return !disconnected.empty(); }));
    EXPECT_THAT(disconnected, ElementsAre(OTHER_REMOTE_PLAYER));
    // Agent 0 is the stream SetUp opened for REMOTE_PLAYER; it and its stream id must survive.
    EXPECT_FALSE(fake_juice::agent(0).destroyed);
    EXPECT_EQ(traversal->get_stream_id(REMOTE_PLAYER), REQUEST_ID);
    // Uid 8 is REQUEST_ID + 1, the other player's link.
    EXPECT_EQ(engine.count_log_messages("Player 3 disconnected due to ICE connection failure. Removed from streams: "
                                        "true. Ice uid: 8"),
              1U);
}

// `state` goes to the handler; `logged_name` is the text expected in the warning, empty for a
// value with no name.
struct StateCase {
    const char *name;
    ICEConnectionState state;
    const char *logged_name;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const StateCase &state_case, std::ostream *out) {
    *out << state_case.name;
}

class IgnoredStateTest : public IceHandlersTest, public testing::WithParamInterface<StateCase> {};

TEST_P(IgnoredStateTest, IsLoggedAndTheLinkStays) {
    on_agent_thread(
        [&] { coordinator->unsafe_ice_candidate_state_changed(REMOTE_PLAYER, REQUEST_ID, GetParam().state); });
    engine.process_frames(5);
    EXPECT_EQ(engine.count_log_messages(std::string("Ignoring ") + GetParam().logged_name +
                                            " for player 2 with Ice uid 7 as they should already be connected",
                                        "WARNING"),
              1U);
    EXPECT_THAT(disconnected, IsEmpty());
    EXPECT_FALSE(fake_juice::agent(0).destroyed);
}

// With an empty `logged_name` the expected line reads "Ignoring  for player 2…", with two spaces.
INSTANTIATE_TEST_SUITE_P(States, IgnoredStateTest,
                         testing::Values(StateCase{"connecting", ICEConnectionState::CONNECTING, "CONNECTING"},
                                         StateCase{"connected", ICEConnectionState::CONNECTED, "CONNECTED"},
                                         StateCase{"a value outside the enumeration",
                                                   static_cast<ICEConnectionState>(9), ""}),
                         CaseName());

// The transport's own mapping reaches the handler: connected is still CONNECTING, completed is
// CONNECTED.
TEST_F(IceHandlersTest, AgentStatesReachTheHandlerAsTheGameSeesThem) {
    report_state(peer, JUICE_STATE_CONNECTED);
    report_state(peer, JUICE_STATE_COMPLETED);
    EXPECT_EQ(engine.count_log_messages("Ignoring CONNECTING for player 2 with Ice uid 7"), 1U);
    EXPECT_EQ(engine.count_log_messages("Ignoring CONNECTED for player 2 with Ice uid 7"), 1U);
}

// `local_description_result` is what the fake transport answers when asked for the local
// description; `line` and `level` are the expected log.
struct GatheringCase {
    const char *name;
    int local_description_result;
    const char *line;
    const char *level;
};

void PrintTo(const GatheringCase &gathering, std::ostream *out) {
    *out << gathering.name;
}

class GatheringTest : public IceHandlersTest, public testing::WithParamInterface<GatheringCase> {};

TEST_P(GatheringTest, ResultIsLoggedWhateverThePlayer) {
    fake_juice::set_script({.local_description_result = GetParam().local_description_result,
                            .local_description = "v=0\r\na=ice-ufrag:quill\r\n"});
    // A second player's stream shows that the result is logged for every stream, not only the
    // first.
    juice_agent_t *other_peer = open_stream(OTHER_REMOTE_PLAYER, REQUEST_ID + 1);
    on_agent_thread([&] {
        fake_juice::fire_gathering_done(peer);
        fake_juice::fire_gathering_done(other_peer);
    });
    // Checked before any frame runs, so the result is logged from the agent thread's callback
    // itself.
    EXPECT_EQ(engine.count_log_messages(GetParam().line, GetParam().level), 2U);
    engine.process_frames(5);
    // Even a failed gathering announces no disconnection.
    EXPECT_THAT(disconnected, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Results, GatheringTest,
                         testing::Values(GatheringCase{"success", JUICE_ERR_SUCCESS,
                                                       "ICE candidate gathering complete successfully", "INFO"},
                                         GatheringCase{"no description", JUICE_ERR_FAILED,
                                                       "ICE candidate gathering failed", "ERROR"}),
                         CaseName());

} // namespace
