/*
 * Shared helpers for the coordinator tests: bounded polling, turning an event into a datagram and
 * reading a sent datagram back, a stub syncable node, a recording observer, and the
 * CoordinatorTest fixture that builds the four global nodes and drives the fake juice agents. A
 * test's SetUp resets the fake and registers the classes, then boot builds the nodes, boots them
 * in the chosen order, puts the session online and waits for both worker threads. TearDown shuts
 * the engine down before resetting the fake. Datagrams sent to a peer are read back from the
 * fake's agent records, and received ones are fired from a short-lived thread standing in for an
 * agent thread.
 */
#include "coordinator_fixture.hpp"

#include "multiplayer/events/heartbeat_event.h"
#include "sync/events/game_player.h"
#include "util/gd_util.h"

#include "class_registration.hpp"

#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>

#include <schemas/sync_message_generated.h>

namespace coordinator_test {

using namespace godot;

// Polls every millisecond. At the deadline it asks the predicate once more, so a condition that
// turns true right at the limit still passes. Otherwise it returns false.
bool eventually(const std::function<bool()> &predicate, std::chrono::seconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (!predicate()) {
        if (Clock::now() >= deadline) {
            return predicate();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// message.first and message.second are used as a pointer and a length. The bytes are copied out
// because the builder that owns them is destroyed on return.
Bytes serialised(const game_events::GameEvent &event) {
    flatbuffers::FlatBufferBuilder builder;
    const game_events::SerialisedMessage message = event.serialise(builder);
    return {message.first, message.first + message.second};
}

std::string as_datagram(const Bytes &bytes) {
    return {bytes.begin(), bytes.end()};
}

// deserialise verifies the buffer, and a failure yields nullopt. For any kind not listed, value
// stays 0. A voice frame with no bytes gets -1, so it differs from a frame whose first byte is 0.
std::optional<SentMessage> read_sent(const std::string &datagram) {
    IncomingMessage message(0, 0, datagram);
    if (!message.deserialise()) {
        return std::nullopt;
    }
    const flatice::GameMessage *root = message.get_message();
    SentMessage sent;
    sent.type = root->message_type();
    switch (sent.type) {
        case flatice::GAME_MESSAGE_TYPE_HEARTBEAT:
            sent.value = root->message_as_HEARTBEAT()->timestamp_ms();
            sent.player_id = root->message_as_HEARTBEAT()->player_id();
            break;
        case flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED:
            sent.value = root->message_as_GAME_SCORE_UPDATED()->score();
            break;
        case flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED:
            sent.value = root->message_as_GOLD_COLLECTED()->gold_id();
            break;
        case flatice::GAME_MESSAGE_TYPE_VOICE_MESSAGE: {
            const flatice::VoiceMessage *voice = root->message_as_VOICE_MESSAGE();
            const bool has_bytes = voice != nullptr && voice->data() != nullptr && voice->data()->size() > 0;
            sent.value = has_bytes ? voice->data()->Get(0) : -1;
            break;
        }
        default:
            break;
    }
    return sent;
}

// Only the first byte and a size of 1 are set, which is enough for read_sent to tell the frames
// apart by that byte.
std::unique_ptr<game_events::VoiceMessageEvent> voice_event(std::uint8_t first_byte) {
    OpusData frame;
    frame.get_data()[0] = first_byte;
    frame.set_size(1);
    return std::make_unique<game_events::VoiceMessageEvent>(std::move(frame));
}

// The method is const, yet it records each ask, in the mutable list and in the shared log. The
// heartbeat carries the node id and the tick set by set_current_tick, which read_sent returns as
// player_id and value, so tests can match sent datagrams against the log.
std::unique_ptr<game_events::GameEvent> StubSyncableNode::serialise_state() const {
    asks.push_back(current_tick);
    if (ask_log != nullptr) {
        ask_log->emplace_back(node_id, current_tick);
    }
    return std::make_unique<game_events::HeartbeatEvent>(node_id, current_tick);
}

// The message is moved into a local, so the observer owns it for the handler's length. A kind
// without a listed value records 0.
void RecordingObserver::unsafe_process_network_event(IncomingMessage &&message) {
    const IncomingMessage taken = std::move(message);
    Delivery delivery{taken.get_player_id(), taken.get_message()->message_type(), 0};
    switch (delivery.type) {
        case flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED:
            delivery.value = taken.get_message()->message_as_GAME_SCORE_UPDATED()->score();
            break;
        case flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED:
            delivery.value = taken.get_message()->message_as_GOLD_COLLECTED()->gold_id();
            break;
        case flatice::GAME_MESSAGE_TYPE_HEARTBEAT:
            delivery.value = taken.get_message()->message_as_HEARTBEAT()->timestamp_ms();
            break;
        default:
            break;
    }
    std::unique_lock lock(mutex);
    received.push_back(delivery);
    // A held delivery flags holding and wakes wait_until_holding, then waits for
    // release_held_delivery. The mutex is held again while leaving_action runs, so the action must
    // not call the observer's locking methods, or it would block on the same std::mutex.
    if (hold_next) {
        hold_next = false;
        holding = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !holding; });
        if (leaving_action) {
            leaving_action();
        }
    }
    // Wakes wait_for_deliveries for every delivery, held or not.
    changed.notify_all();
}

// Returns a copy taken under the lock, so the caller may read it while the incoming thread keeps
// appending.
std::vector<RecordingObserver::Delivery> RecordingObserver::deliveries() const {
    const std::lock_guard lock(mutex);
    return received;
}

// Returns false if fewer than count deliveries arrived within WAIT_LIMIT.
bool RecordingObserver::wait_for_deliveries(std::size_t count) const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, WAIT_LIMIT, [&] { return received.size() >= count; });
}

// Affects only the next delivery; the handler clears the flag as soon as it holds one.
void RecordingObserver::hold_next_delivery() {
    const std::lock_guard lock(mutex);
    hold_next = true;
}

bool RecordingObserver::wait_until_holding() const {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, WAIT_LIMIT, [this] { return holding; });
}

void RecordingObserver::release_held_delivery() {
    const std::lock_guard lock(mutex);
    holding = false;
    changed.notify_all();
}

void RecordingObserver::on_leaving_held_delivery(std::function<void()> action) {
    const std::lock_guard lock(mutex);
    leaving_action = std::move(action);
}

// Builds a GamePlayer record named "player N", with the owner flag as given.
GamePlayer player(std::int64_t player_id, bool owner) {
    flatbuffers::FlatBufferBuilder builder;
    const auto name = builder.CreateString("player " + std::to_string(player_id));
    builder.Finish(flatsync::CreateGamePlayer(builder, player_id, name, 1, owner, 0, 0));
    return GamePlayer::from(flatbuffers::GetRoot<flatsync::GamePlayer>(builder.GetBufferPointer()));
}

// The fake is reset before classes are registered, so no agent record from an earlier test
// remains.
void CoordinatorTest::SetUp() {
    fake_juice::reset();
    register_classes();
}

// Shutdown comes before the reset, so whatever the nodes do through the fake while shutting down
// still meets this test's state.
void CoordinatorTest::TearDown() {
    engine.shutdown();
    fake_juice::reset();
}

void CoordinatorTest::register_classes() {
    test_support::register_runtime_classes<NetworkTraversalManager, GameSyncCoordinator, GameSessionData,
                                           GlobalSignalCarrier>();
}

// The Timer child carries SYNC_TIMER_NAME, because the tests look it up by that name.
GameSyncCoordinator *CoordinatorTest::make_coordinator() {
    auto *node = memnew(GameSyncCoordinator);
    node->set_name("GlobalGameSyncCoordinator");
    auto *timer = memnew(Timer);
    timer->set_name(GameSyncCoordinator::SYNC_TIMER_NAME);
    node->add_child(timer);
    return node;
}

void CoordinatorTest::make_global_nodes() {
    session = memnew(GameSessionData);
    session->set_name("GameSessionData");
    carrier = memnew(GlobalSignalCarrier);
    carrier->set_name("SignalCarrier");
    traversal = memnew(NetworkTraversalManager);
    traversal->set_name("GlobalNetworkTraversalManager");
    coordinator = make_coordinator();
}

// The list order is the boot order. TRAVERSAL_MANAGER_FIRST is the default and the project's
// order, while COORDINATOR_FIRST swaps the last two nodes.
void CoordinatorTest::boot(Order order) {
    make_global_nodes();
    if (order == Order::TRAVERSAL_MANAGER_FIRST) {
        engine.boot({session, carrier, traversal, coordinator});
    } else {
        engine.boot({session, carrier, coordinator, traversal});
    }
    set_online(true);
    wait_for_worker_threads();
}

void CoordinatorTest::wait_for_worker_threads() {
    // They log their start on their own threads; the tests count log lines after it.
    if (!GDUtil::is_editor_mode()) {
        // Each worker logs its own start, and two such lines mean both are running.
        EXPECT_TRUE(eventually([this] { return engine.count_log_messages(" thread started") >= 2; }));
    }
}

void CoordinatorTest::set_online(bool online) {
    // Always resets the session to the local player as owner. Only online adds the remote player,
    // which makes two players.
    session->clear()->set_local_player_id(LOCAL_PLAYER)->add_player(player(LOCAL_PLAYER, true));
    if (online) {
        session->add_player(player(REMOTE_PLAYER, false));
    }
}

juice_agent_t *CoordinatorTest::open_stream(std::int64_t player_id, std::int64_t request_id) {
    ICEOptions options;
    options.request_id = request_id;
    options.player_id = player_id;
    EXPECT_TRUE(traversal->create_stream(options));
    // The fake records agents in creation order, so the last record is the one create_stream just
    // opened.
    return fake_juice::agents().back().handle;
}

// Returns a copy of the record's sent datagrams, or an empty list for an agent the fake never
// recorded.
std::vector<std::string> CoordinatorTest::sent_to(juice_agent_t *agent) {
    for (const fake_juice::AgentRecord &record : fake_juice::agents()) {
        if (record.handle == agent) {
            return record.sent;
        }
    }
    return {};
}

bool CoordinatorTest::wait_for_sent(juice_agent_t *agent, std::size_t count) {
    return eventually([&] { return sent_to(agent).size() >= count; });
}

// The join means the action has finished, and anything captured by reference is still alive, when
// this returns.
void CoordinatorTest::on_agent_thread(const std::function<void()> &action) {
    std::thread agent_thread(action);
    agent_thread.join();
}

void CoordinatorTest::receive(juice_agent_t *agent, const Bytes &bytes) {
    on_agent_thread([&] { fake_juice::fire_recv(agent, as_datagram(bytes)); });
}

// Checks the predicate before each frame and stops early once it holds. The final check is the
// answer.
bool CoordinatorTest::frames_until(const std::function<bool()> &predicate, int limit) {
    for (int frame = 0; frame < limit && !predicate(); ++frame) {
        engine.process_frames(1);
    }
    return predicate();
}

} // namespace coordinator_test
