#pragma once

// The coordinator in the stand-in engine, with its global nodes, over the scripted fake of the
// juice functions: the tests open fake agents, fire their callbacks from threads of their own
// (as agent threads would) and read what the broadcast thread sent to each agent.
#include "fake_juice.hpp"

#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "autoload/network_traversal_manager.h"
#include "multiplayer/events/game_event.h"
#include "multiplayer/events/network_message_observer.h"
#include "multiplayer/events/network_syncable_node.h"
#include "multiplayer/events/voice_message_event.h"

#include <godot_cpp/classes/timer.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace coordinator_test {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

inline constexpr std::int64_t LOCAL_PLAYER = 1;
inline constexpr std::int64_t REMOTE_PLAYER = 2;
inline constexpr std::int64_t OTHER_REMOTE_PLAYER = 3;
inline constexpr std::int64_t REQUEST_ID = 7;

// Bounds every wait: generous, so a slow machine is no failure, yet a hang ends the test.
inline constexpr std::chrono::seconds WAIT_LIMIT{30};

// Polls until the predicate holds or the limit passed; the predicate's last answer.
bool eventually(const std::function<bool()> &predicate, std::chrono::seconds limit = WAIT_LIMIT);

// A finished peer message of one event, as the broadcast thread would send it.
Bytes serialised(const game_events::GameEvent &event);
std::string as_datagram(const Bytes &bytes);

// What a sent datagram says, read back through the verifier; empty when it fails.
struct SentMessage {
    flatice::GAME_MESSAGE_TYPE type = flatice::GAME_MESSAGE_TYPE_NONE;
    // The score, the heartbeat's timestamp, the gold id or the voice frame's first byte.
    std::int64_t value = 0;
    // The heartbeat's player id.
    std::int64_t player_id = 0;
};
std::optional<SentMessage> read_sent(const std::string &datagram);

// A one-byte voice frame; the byte tells the frames apart.
std::unique_ptr<game_events::VoiceMessageEvent> voice_event(std::uint8_t first_byte);

// A syncable node whose state is a heartbeat stamped with its own id and the number of times
// it was asked.
class StubSyncableNode : public NetworkSyncableNode {
public:
    // (node id, tick) of every ask of every node sharing the log, in the order asked.
    using AskLog = std::vector<std::pair<std::int64_t, int>>;

    StubSyncableNode(std::int64_t id, std::uint32_t frequency, bool enabled, AskLog *log = nullptr)
        : node_id(id), node_frequency(frequency), node_enabled(enabled), ask_log(log) {}

    std::uint32_t get_serialisation_frequency() const override { return node_frequency; }
    std::unique_ptr<game_events::GameEvent> serialise_state() const override;
    bool is_serialisation_enabled_for_this_instance() const override { return node_enabled; }

    // Main thread, like the tick.
    [[nodiscard]] const std::vector<int> &asked_on_ticks() const { return asks; }
    void set_current_tick(int tick) { current_tick = tick; }

private:
    std::int64_t node_id;
    std::uint32_t node_frequency;
    bool node_enabled;
    AskLog *ask_log;
    int current_tick = 0;
    mutable std::vector<int> asks;
};

// Records each delivery (sender, kind, value) on the incoming thread. A delivery may be held
// inside the handler until the test lets it go.
class RecordingObserver : public NetworkMessageObserver {
public:
    struct Delivery {
        std::int64_t sender = 0;
        flatice::GAME_MESSAGE_TYPE type = flatice::GAME_MESSAGE_TYPE_NONE;
        std::int64_t value = 0;
        bool operator==(const Delivery &) const = default;
    };

    explicit RecordingObserver(std::unordered_set<flatice::GAME_MESSAGE_TYPE> observed) : kinds(std::move(observed)) {}

    std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const override { return kinds; }
    void unsafe_process_network_event(IncomingMessage &&message) override;

    std::vector<Delivery> deliveries() const;
    bool wait_for_deliveries(std::size_t count) const;

    // The next delivery stays inside the handler until release_held_delivery().
    void hold_next_delivery();
    bool wait_until_holding() const;
    void release_held_delivery();
    // Runs on the incoming thread as the held delivery leaves the handler.
    void on_leaving_held_delivery(std::function<void()> action);

private:
    std::unordered_set<flatice::GAME_MESSAGE_TYPE> kinds;
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<Delivery> received;
    bool hold_next = false;
    bool holding = false;
    std::function<void()> leaving_action;
};

// Names parameterised cases "case0", "case1", ...; each case prints its own description.
struct CaseName {
    template <typename Param> std::string operator()(const testing::TestParamInfo<Param> &each) const {
        return "case" + std::to_string(each.index);
    }
};

// A GamePlayer record, as the session data takes it from the server's game-start message.
GamePlayer player(std::int64_t player_id, bool owner);

// The coordinator and its global nodes, booted in the project's autoload order. The session
// is online (two players) unless a test says otherwise.
class CoordinatorTest : public godot::standin::testing::EngineTest {
protected:
    enum class Order { TRAVERSAL_MANAGER_FIRST, COORDINATOR_FIRST };

    void SetUp() override;
    void TearDown() override;

    static void register_classes();
    // The coordinator's scene: the node and its Timer child.
    static GameSyncCoordinator *make_coordinator();
    // The four global nodes under their autoload names, outside the tree until the engine boots.
    void make_global_nodes();
    // Returns once both worker threads have started (outside the editor).
    void boot(Order order = Order::TRAVERSAL_MANAGER_FIRST);
    void wait_for_worker_threads();

    void set_online(bool online);
    // A fake agent for the player, recorded by the transport.
    juice_agent_t *open_stream(std::int64_t player_id, std::int64_t request_id = REQUEST_ID);
    // Datagrams the broadcast thread sent to the agent so far.
    static std::vector<std::string> sent_to(juice_agent_t *agent);
    static bool wait_for_sent(juice_agent_t *agent, std::size_t count);

    // Runs the action on a thread of its own, as an agent's thread, and waits for it.
    static void on_agent_thread(const std::function<void()> &action);
    static void receive(juice_agent_t *agent, const Bytes &bytes);

    // Engine frames (deferred calls run there) until the predicate holds, at most `limit`.
    bool frames_until(const std::function<bool()> &predicate, int limit = 600);

    GameSessionData *session = nullptr;
    GlobalSignalCarrier *carrier = nullptr;
    NetworkTraversalManager *traversal = nullptr;
    GameSyncCoordinator *coordinator = nullptr;
};

} // namespace coordinator_test
