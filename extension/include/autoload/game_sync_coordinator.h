#pragma once

#include "multiplayer/events/game_event.h"
#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/network_message_gateway.h"
#include "multiplayer/events/network_message_observer.h"
#include "multiplayer/events/network_syncable_node.h"
#include "multiplayer/events/queue_budget.h"
#include "multiplayer/events/voice_message_event.h"
#include "multiplayer/juice/ice_connection_state.h"
#include "util/semaphore.h"

#include <godot_cpp/classes/node.hpp>
#include <oneapi/tbb/concurrent_queue.h>
#include <schemas/game_message_generated.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace godot {
class Timer;
}

class GameSessionData;
class GlobalSignalCarrier;
class NetworkTraversalManager;

// The hub of peer-to-peer play ("/root/GlobalGameSyncCoordinator").
//
// Outgoing: the sync tick gathers the registered nodes' state on the main thread; any thread may
// queue one-off events; the broadcast thread serialises each event and sends it to every peer.
// Incoming: the ICE agents' threads copy each datagram into a queue; the incoming thread verifies
// it and hands it to the one observer of its kind. During a game the coordinator also owns the
// ICE callbacks and drops a peer whose link failed, on the main thread.
//
// Shut-down: the worker threads end and are joined, and the coordinator's ICE handlers are taken
// out of the traversal manager, as soon as the coordinator or any global node it uses leaves
// the tree. A node always leaves the tree before it is freed, so the traversal manager outlives
// both threads and no handler of the coordinator runs once it is gone, whatever the order in
// which the engine frees the global nodes.
class GameSyncCoordinator : public godot::Node, public NetworkMessageGateway {
    GDCLASS(GameSyncCoordinator, godot::Node)

public:
    static constexpr const char *NODE_PATH = "/root/GlobalGameSyncCoordinator";
    static constexpr const char *SYNC_TIMER_NAME = "MultiplayerSyncTimer";
    static constexpr double SYNC_PERIOD_SECONDS = 0.05;
    static constexpr std::size_t INITIAL_BUILDER_SIZE = 1024;
    // Bound of the received datagrams waiting for the incoming thread: far beyond what honest
    // peers send between two of its wake-ups, so only a flood loses datagrams, not memory.
    static constexpr std::size_t MAX_INCOMING_MESSAGES = 1024;
    static constexpr std::size_t MAX_INCOMING_BYTES = 1024 * 1024;

    GameSyncCoordinator();
    // Joins the worker threads if they still run, then drains both queues.
    ~GameSyncCoordinator() override;

    GameSyncCoordinator(const GameSyncCoordinator &) = delete;
    GameSyncCoordinator &operator=(const GameSyncCoordinator &) = delete;

    void _enter_tree() override;
    void _ready() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

    // Starts the sync timer if it is stopped, and each worker thread once in the node's life.
    GameSyncCoordinator *start_multiplayer_services();

    // The sync tick: the enabled nodes' state events, as their frequencies ask.
    void queue_outgoing_game_events_from_syncable_nodes();

    // Any thread. Drops an empty event, a NoEvent, and every event while the game is not played
    // online.
    void send_nat_message(std::unique_ptr<game_events::GameEvent> &&event) override;
    // Any thread (the audio capture thread). Voice goes out in the lobby too, so it is queued
    // whatever the online state; an empty event is dropped.
    void send_voice_message(std::unique_ptr<game_events::VoiceMessageEvent> &&event);
    // The incoming thread. Delivers a verified message to the observer of its kind while holding
    // the observer lock, so an observer is never called once its unregistration has returned.
    void receive_nat_message(IncomingMessage &&message) override;

    // Main thread. The node gets the coordinator as its gateway and keeps it afterwards.
    GameSyncCoordinator *register_sync(NetworkSyncableNode *node);
    GameSyncCoordinator *unregister_sync(NetworkSyncableNode *node);

    // Main thread. A kind already mapped stays with its first observer.
    GameSyncCoordinator *register_observer(NetworkMessageObserver *observer);
    GameSyncCoordinator *register_observer(NetworkMessageObserver &observer);
    // Main thread. Removes every kind the observer lists, whichever observer holds it; once this
    // returns no delivery to the observer is running, and it may be destroyed.
    GameSyncCoordinator *unregister_observer(NetworkMessageObserver *observer);
    GameSyncCoordinator *unregister_observer(NetworkMessageObserver &observer);

    // Main thread. Installs the coordinator's three ICE handlers, replacing whatever was there.
    GameSyncCoordinator *reclaim_ice_callbacks();

    // Deferred from gd_ice_connection_failed.
    void emit_player_disconnected_signal(std::int64_t player_id);
    // Main-thread half of a FAILED link report: drops the player's agent and, when there was
    // one, raises "signal_player_disconnected" (so once per link).
    void gd_ice_connection_failed(std::int64_t player_id, std::int64_t ice_request_id);

    // Drains both queues; only once the worker threads have ended (the destructor).
    GameSyncCoordinator *clear_messages();

    // ICE handlers, on an agent's thread under the transport's lock: they only log, defer or
    // queue, and never call the traversal manager.
    void unsafe_ice_candidate_gathering_complete(bool success);
    void unsafe_ice_candidate_state_changed(std::int64_t player_id, std::int64_t ice_request_id,
                                            ICEConnectionState link_state);
    void unsafe_ice_message(std::int64_t player_id, std::int64_t ice_request_id, const std::string_view &bytes);

protected:
    static void _bind_methods();

private:
    // Connected to "tree_exiting" of the global nodes the coordinator uses: the first of them
    // to leave marks the end of the program, so the coordinator stops using all of them.
    void on_global_node_exiting_tree();

    void broadcast_outgoing_messages_thread();
    void process_incoming_messages_thread();

    // Clears `running`, wakes both threads and joins them. The threads are not restarted.
    void stop_worker_threads();
    void join_worker_threads();
    [[nodiscard]] bool are_worker_threads_running() const;
    // Empties the traversal manager's callbacks, so no handler of this node can run any more.
    void release_ice_callbacks();
    void watch_global_node(godot::Node *node);
    void forget_global_nodes();

    // Broadcast thread only.
    flatbuffers::FlatBufferBuilder builder;
    // Main thread only.
    std::unordered_set<NetworkSyncableNode *> syncable_nodes;
    // Written on the main thread, read on the incoming thread, both under observers_mutex.
    std::unordered_map<flatice::GAME_MESSAGE_TYPE, NetworkMessageObserver *> observers;
    std::mutex observers_mutex;
    // Many producers, one consumer each; one semaphore post per pushed item.
    tbb::concurrent_queue<std::unique_ptr<game_events::GameEvent>> outgoing_events;
    std::unique_ptr<Semaphore> outgoing_semaphore;
    std::unique_ptr<std::thread> broadcast_thread;
    tbb::concurrent_queue<IncomingMessage> incoming_messages;
    QueueBudget incoming_budget{MAX_INCOMING_MESSAGES, MAX_INCOMING_BYTES};
    std::unique_ptr<Semaphore> incoming_semaphore;
    std::unique_ptr<std::thread> incoming_thread;
    std::atomic<bool> running{true};
    // The global nodes: set on the main thread before the worker threads start and cleared only
    // after they have been joined, so the workers read them without a lock.
    godot::Timer *sync_timer = nullptr;
    NetworkTraversalManager *network_traversal_manager = nullptr;
    GlobalSignalCarrier *signal_carrier = nullptr;
    GameSessionData *game_session_data = nullptr;
};
