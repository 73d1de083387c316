/*
 * Moves game events between the scene and the peer-to-peer transport using two worker threads. On
 * the main thread, each sync timer tick asks the registered syncable nodes for their state and
 * queues the events; a broadcast thread serialises each event with a shared builder and hands it
 * to the NetworkTraversalManager. ICE handlers, installed when the node enters the tree, copy
 * received datagrams into a queue within a byte and message budget, and an incoming thread
 * deserialises each one and delivers it to the observer stored for its message type. Each queued
 * item is paired with one semaphore post, and a stop lowers running and posts once more so both
 * workers wake and leave. Leaving the tree, or any watched global node leaving, releases the ICE
 * handlers before the threads are joined.
 */
#include "autoload/game_sync_coordinator.h"

#include "autoload/game_session_data.h"
#include "autoload/global_signal_carrier.h"
#include "autoload/network_traversal_manager.h"
#include "multiplayer/events/no_event.h"
#include "util/enum_util.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"
#include "util/log_rate_limiter.h"
#include "util/semaphore_factory.h"

#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <utility>

using namespace godot;

namespace {

// Resolves the name under which Method is bound, so _bind_methods, the Callables and the
// call_deferred calls all use the same string for a given method.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<GameSyncCoordinator, Method>();
}

constexpr const char *TREE_EXITING_SIGNAL = "tree_exiting";

} // namespace

// Binds the methods Godot reaches by name: the timer tick, the two handlers run through
// call_deferred, and the handler for a watched node's tree_exiting signal.
void GameSyncCoordinator::_bind_methods() {
    ClassDB::bind_method(D_METHOD(bound_name<&GameSyncCoordinator::queue_outgoing_game_events_from_syncable_nodes>()),
                         &GameSyncCoordinator::queue_outgoing_game_events_from_syncable_nodes);
    ClassDB::bind_method(D_METHOD(bound_name<&GameSyncCoordinator::emit_player_disconnected_signal>()),
                         &GameSyncCoordinator::emit_player_disconnected_signal);
    ClassDB::bind_method(D_METHOD(bound_name<&GameSyncCoordinator::gd_ice_connection_failed>()),
                         &GameSyncCoordinator::gd_ice_connection_failed);
    ClassDB::bind_method(D_METHOD(bound_name<&GameSyncCoordinator::on_global_node_exiting_tree>()),
                         &GameSyncCoordinator::on_global_node_exiting_tree);
}

// Both semaphores start at 0, so each worker blocks in wait until an item or a stop is posted; the
// builder is pre-sized to INITIAL_BUILDER_SIZE.
GameSyncCoordinator::GameSyncCoordinator()
    : builder(INITIAL_BUILDER_SIZE), outgoing_semaphore(SemaphoreFactory::create_semaphore(0)),
      incoming_semaphore(SemaphoreFactory::create_semaphore(0)) {}

GameSyncCoordinator::~GameSyncCoordinator() {
    // Lowered before the posts, so a worker woken by them leaves its loop instead of waiting
    // again.
    running.store(false);
    // Leaving the tree stops the threads; they still run here only when the services were
    // started on a coordinator outside the tree.
    if (are_worker_threads_running()) {
        outgoing_semaphore->post();
        incoming_semaphore->post();
    }
    // The join comes first because clear_messages refuses to clear while either thread is still
    // joinable.
    join_worker_threads();
    clear_messages();
}

void GameSyncCoordinator::_enter_tree() {
    if (GDUtil::is_editor_mode()) {
        return;
    }
    // Fetched here rather than in _ready so the ICE handlers point at this node from the moment it
    // enters the tree; each re-entry takes them back after _exit_tree released them.
    network_traversal_manager = get_node<NetworkTraversalManager>(NetworkTraversalManager::NODE_PATH);
    watch_global_node(network_traversal_manager);
    reclaim_ice_callbacks();
}

void GameSyncCoordinator::_ready() {
    // The timer child is optional; without it no periodic state is queued, though the workers
    // still start below.
    sync_timer = get_node<Timer>(SYNC_TIMER_NAME);
    if (sync_timer != nullptr) {
        const Callable tick(this, bound_name<&GameSyncCoordinator::queue_outgoing_game_events_from_syncable_nodes>());
        GDUtil::connect(sync_timer, "timeout", tick, 0);
    }
    if (!GDUtil::is_editor_mode()) {
        signal_carrier = get_node<GlobalSignalCarrier>(GlobalSignalCarrier::NODE_PATH);
        game_session_data = get_node<GameSessionData>(GameSessionData::NODE_PATH);
        watch_global_node(signal_carrier);
        watch_global_node(game_session_data);
        // Runs after the three global nodes are watched, so a later tree_exiting of any of them
        // stops the threads started here.
        start_multiplayer_services();
    }
    set_process(false);
    set_physics_process(false);
    set_process_input(false);
}

void GameSyncCoordinator::_exit_tree() {
    // No ICE report may reach this node from now on; then the workers finish their current item.
    release_ice_callbacks();
    stop_worker_threads();
}

void GameSyncCoordinator::_process(double) {}

void GameSyncCoordinator::_physics_process(double) {}

// Each thread starts only when its pointer is empty; a pointer still holding a joined thread also
// counts, so calling this again after stop_worker_threads starts no thread.
GameSyncCoordinator *GameSyncCoordinator::start_multiplayer_services() {
    // A timer the scene already started keeps the scene's period.
    if (sync_timer != nullptr && sync_timer->is_stopped()) {
        sync_timer->start(SYNC_PERIOD_SECONDS);
    }
    if (!broadcast_thread) {
        broadcast_thread =
            std::make_unique<std::thread>(&GameSyncCoordinator::broadcast_outgoing_messages_thread, this);
    }
    if (!incoming_thread) {
        incoming_thread = std::make_unique<std::thread>(&GameSyncCoordinator::process_incoming_messages_thread, this);
    }
    return this;
}

void GameSyncCoordinator::queue_outgoing_game_events_from_syncable_nodes() {
    // Shared by every node and every tick: it advances once per enabled node.
    static std::uint32_t syncCounter = 0;
    for (NetworkSyncableNode *node : syncable_nodes) {
        if (!node->is_serialisation_enabled_for_this_instance()) {
            continue;
        }
        // A frequency of 0 is treated as 1. Example: a single enabled node of frequency 3 takes
        // counts 0, 1, 2, 3 and so on over successive ticks, so it queues its state on the first,
        // fourth and seventh tick.
        const std::uint32_t frequency = std::max<std::uint32_t>(node->get_serialisation_frequency(), 1);
        const std::uint32_t count = syncCounter++;
        if (count % frequency == 0) {
            send_nat_message(node->serialise_state());
        }
    }
}

// Takes ownership of the event even when it is dropped: null and NoEvent events are discarded, as
// is every event while no session data is known or fewer than two players are stored.
void GameSyncCoordinator::send_nat_message(std::unique_ptr<game_events::GameEvent> &&event) {
    std::unique_ptr<game_events::GameEvent> taken = std::move(event);
    if (!taken || dynamic_cast<const game_events::NoEvent *>(taken.get()) != nullptr) {
        return;
    }
    if (game_session_data == nullptr || !game_session_data->is_playing_online()) {
        return;
    }
    // Pushed before posting, so the broadcast thread woken by this post finds the item; one post
    // per item keeps the semaphore count in step with the queue.
    outgoing_events.push(std::move(taken));
    outgoing_semaphore->post();
}

// Unlike send_nat_message, voice events skip the NoEvent and online checks; only a null event is
// discarded.
void GameSyncCoordinator::send_voice_message(std::unique_ptr<game_events::VoiceMessageEvent> &&event) {
    std::unique_ptr<game_events::GameEvent> taken = std::move(event);
    if (!taken) {
        return;
    }
    outgoing_events.push(std::move(taken));
    outgoing_semaphore->post();
}

void GameSyncCoordinator::receive_nat_message(IncomingMessage &&message) {
    const flatice::GameMessage *root = message.get_message();
    // Only verified messages are read; tag 0 carries nothing for anybody.
    if (root == nullptr || root->message_type() == flatice::GAME_MESSAGE_TYPE_NONE) {
        return;
    }
    // Delivery holds observers_mutex until the observer's handler returns, and the message is
    // moved to the one observer stored for its type.
    const std::lock_guard lock(observers_mutex);
    const auto found = observers.find(root->message_type());
    if (found == observers.end()) {
        return;
    }
    found->second->unsafe_process_network_event(std::move(message));
}

GameSyncCoordinator *GameSyncCoordinator::register_sync(NetworkSyncableNode *node) {
    if (node == nullptr) {
        return this;
    }
    // Gives the node this coordinator as its message gateway before adding it to the set that each
    // timer tick walks.
    node->set_network_message_gateway(this);
    syncable_nodes.insert(node);
    return this;
}

GameSyncCoordinator *GameSyncCoordinator::unregister_sync(NetworkSyncableNode *node) {
    syncable_nodes.erase(node);
    return this;
}

GameSyncCoordinator *GameSyncCoordinator::register_observer(NetworkMessageObserver *observer) {
    if (observer == nullptr) {
        return this;
    }
    // The observed kinds are read before the lock is taken. try_emplace keeps the first observer
    // stored for a kind, so a later observer of the same kind receives none of its messages.
    const std::unordered_set<flatice::GAME_MESSAGE_TYPE> kinds = observer->get_observed_events();
    const std::lock_guard lock(observers_mutex);
    for (const flatice::GAME_MESSAGE_TYPE kind : kinds) {
        observers.try_emplace(kind, observer);
    }
    return this;
}

GameSyncCoordinator *GameSyncCoordinator::register_observer(NetworkMessageObserver &observer) {
    return register_observer(&observer);
}

GameSyncCoordinator *GameSyncCoordinator::unregister_observer(NetworkMessageObserver *observer) {
    if (observer == nullptr) {
        return this;
    }
    const std::unordered_set<flatice::GAME_MESSAGE_TYPE> kinds = observer->get_observed_events();
    // Taking the lock waits for a delivery in progress to end.
    const std::lock_guard lock(observers_mutex);
    for (const flatice::GAME_MESSAGE_TYPE kind : kinds) {
        observers.erase(kind);
    }
    return this;
}

GameSyncCoordinator *GameSyncCoordinator::unregister_observer(NetworkMessageObserver &observer) {
    return unregister_observer(&observer);
}

GameSyncCoordinator *GameSyncCoordinator::reclaim_ice_callbacks() {
    if (network_traversal_manager == nullptr) {
        SPDLOG_WARN("No traversal manager to take the ICE callbacks from");
        return this;
    }
    // Each handler captures this, so release_ice_callbacks has to run before this node goes away;
    // the handlers are called on ICE agent threads rather than the main thread.
    network_traversal_manager
        ->set_on_candidate_gathering_complete(
            [this](std::int64_t, std::int64_t, bool success) { unsafe_ice_candidate_gathering_complete(success); })
        ->set_on_candidate_state_changed(
            [this](std::int64_t player_id, std::int64_t ice_request_id, ICEConnectionState link_state) {
                unsafe_ice_candidate_state_changed(player_id, ice_request_id, link_state);
            })
        ->set_on_message([this](std::int64_t player_id, std::int64_t ice_request_id, const std::string_view &bytes) {
            unsafe_ice_message(player_id, ice_request_id, bytes);
        });
    return this;
}

// Reached through call_deferred, so the signal is emitted on the main thread.
void GameSyncCoordinator::emit_player_disconnected_signal(std::int64_t player_id) {
    if (signal_carrier == nullptr) {
        SPDLOG_ERROR("No signal carrier to announce that player {} disconnected", player_id);
        return;
    }
    GDUtil::emit_signal(signal_carrier, GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED, player_id);
}

void GameSyncCoordinator::gd_ice_connection_failed(std::int64_t player_id, std::int64_t ice_request_id) {
    // The agent goes here, on the main thread: destroying it joins its thread, which reported
    // the failure.
    const bool removed =
        network_traversal_manager != nullptr && network_traversal_manager->disconnect_player(player_id);
    // The signal is sent only when the manager actually removed the player, and it is deferred
    // again so it is emitted after this handler returns.
    if (removed) {
        call_deferred(bound_name<&GameSyncCoordinator::emit_player_disconnected_signal>(), player_id);
    }
    SPDLOG_WARN("Player {} disconnected due to ICE connection failure. Removed from streams: {}. Ice uid: {}",
                player_id, removed, ice_request_id);
}

GameSyncCoordinator *GameSyncCoordinator::clear_messages() {
    if (are_worker_threads_running()) {
        SPDLOG_WARN("Messages are not cleared while the worker threads run");
        return this;
    }
    // Every item was posted once and each worker took at most one post without an item, so
    // these waits never block.
    std::size_t cleared_outgoing = 0;
    for (std::unique_ptr<game_events::GameEvent> event; outgoing_events.try_pop(event); event.reset()) {
        outgoing_semaphore->wait();
        ++cleared_outgoing;
    }
    SPDLOG_INFO("Cleared {} outgoing messages", cleared_outgoing);

    std::size_t cleared_incoming = 0;
    for (IncomingMessage message(0, 0, {}); incoming_messages.try_pop(message);) {
        // Each dropped incoming message returns its bytes to the budget, just as the incoming
        // thread does when it pops one.
        incoming_budget.give_back(message.get_size());
        incoming_semaphore->wait();
        ++cleared_incoming;
    }
    SPDLOG_INFO("Cleared {} incoming messages", cleared_incoming);
    return this;
}

// Runs on an ICE agent thread and only logs.
void GameSyncCoordinator::unsafe_ice_candidate_gathering_complete(bool success) {
    if (success) {
        SPDLOG_INFO("ICE candidate gathering complete successfully");
    } else {
        SPDLOG_ERROR("ICE candidate gathering failed");
    }
}

void GameSyncCoordinator::unsafe_ice_candidate_state_changed(std::int64_t player_id, std::int64_t ice_request_id,
                                                             ICEConnectionState link_state) {
    // A failure is handed to the main thread through call_deferred; every other state is logged
    // and otherwise ignored.
    if (link_state == ICEConnectionState::FAILED) {
        call_deferred(bound_name<&GameSyncCoordinator::gd_ice_connection_failed>(), player_id, ice_request_id);
        return;
    }
    SPDLOG_WARN("Ignoring {} for player {} with Ice uid {} as they should already be connected",
                EnumUtil::to_string(link_state), player_id, ice_request_id);
}

void GameSyncCoordinator::unsafe_ice_message(std::int64_t player_id, std::int64_t ice_request_id,
                                             const std::string_view &bytes) {
    // try_take reserves the datagram's size against the budget; the reservation is returned when
    // the message is popped, either by the incoming thread or by clear_messages.
    if (!incoming_budget.try_take(bytes.size())) {
        SPDLOG_PEER_WARN("Dropped a datagram of {} bytes from player {}: {} datagrams of {} bytes wait already",
                         bytes.size(), player_id, incoming_budget.get_messages(), incoming_budget.get_bytes());
        return;
    }
    // The one copy of the datagram, made straight into the queue.
    incoming_messages.emplace(player_id, ice_request_id, bytes);
    incoming_semaphore->post();
}

// When any watched global node leaves, this tears down as _exit_tree does, then disconnects from
// every watched node and drops all three pointers, so later sends are discarded and a later
// reclaim_ice_callbacks only logs a warning.
void GameSyncCoordinator::on_global_node_exiting_tree() {
    release_ice_callbacks();
    stop_worker_threads();
    forget_global_nodes();
}

void GameSyncCoordinator::broadcast_outgoing_messages_thread() {
    SPDLOG_INFO("Broadcast outgoing messages thread started");
    while (running.load()) {
        // Cleared at the top of each pass, after the previous message was broadcast; only this
        // thread uses the builder.
        builder.Clear();
        outgoing_semaphore->wait();
        std::unique_ptr<game_events::GameEvent> event;
        // A stop post finds the queue empty, so control returns to the running check.
        if (!outgoing_events.try_pop(event)) {
            continue;
        }
        const game_events::SerialisedMessage message = event->serialise(builder);
        if (network_traversal_manager != nullptr) {
            network_traversal_manager->broadcast(message);
        }
    }
    SPDLOG_WARN("Broadcast outgoing messages thread stopped");
}

void GameSyncCoordinator::process_incoming_messages_thread() {
    SPDLOG_INFO("Process incoming messages thread started");
    // One message object is reused across passes, and each successful try_pop overwrites it.
    IncomingMessage message(0, 0, {});
    while (running.load()) {
        incoming_semaphore->wait();
        if (!incoming_messages.try_pop(message)) {
            continue;
        }
        // The budget is returned as soon as the message leaves the queue, before parsing; a
        // message that fails to deserialise is dropped without notice.
        incoming_budget.give_back(message.get_size());
        if (message.deserialise()) {
            receive_nat_message(std::move(message));
        }
    }
    SPDLOG_WARN("Process incoming messages thread stopped");
}

void GameSyncCoordinator::stop_worker_threads() {
    // The flag is lowered before the posts so each worker, woken by its post, leaves its loop; the
    // join then waits for both workers.
    running.store(false);
    outgoing_semaphore->post();
    incoming_semaphore->post();
    join_worker_threads();
}

void GameSyncCoordinator::join_worker_threads() {
    // A joined thread is no longer joinable, so a second call joins nothing.
    if (broadcast_thread && broadcast_thread->joinable()) {
        SPDLOG_WARN("Waiting for broadcast outgoing messages thread to stop");
        broadcast_thread->join();
        SPDLOG_WARN("Broadcast outgoing messages thread successfully joined");
    }
    if (incoming_thread && incoming_thread->joinable()) {
        SPDLOG_WARN("Waiting for process incoming messages thread to stop");
        incoming_thread->join();
        SPDLOG_WARN("Process incoming messages thread successfully joined");
    }
}

bool GameSyncCoordinator::are_worker_threads_running() const {
    return (broadcast_thread && broadcast_thread->joinable()) || (incoming_thread && incoming_thread->joinable());
}

void GameSyncCoordinator::release_ice_callbacks() {
    if (network_traversal_manager != nullptr) {
        // Returns once a handler that is running has ended.
        network_traversal_manager->clear_callbacks();
    }
}

void GameSyncCoordinator::watch_global_node(Node *node) {
    if (node == nullptr) {
        return;
    }
    const Callable exiting(this, bound_name<&GameSyncCoordinator::on_global_node_exiting_tree>());
    // The is_connected check keeps a single connection per node, even when a node is watched again
    // after re-entering the tree.
    if (!node->is_connected(TREE_EXITING_SIGNAL, exiting)) {
        GDUtil::connect(node, TREE_EXITING_SIGNAL, exiting, 0);
    }
}

void GameSyncCoordinator::forget_global_nodes() {
    const Callable exiting(this, bound_name<&GameSyncCoordinator::on_global_node_exiting_tree>());
    // Disconnects this node's exit handler from each watched node that is still set, then clears
    // all three pointers.
    for (Node *node : {static_cast<Node *>(network_traversal_manager), static_cast<Node *>(signal_carrier),
                       static_cast<Node *>(game_session_data)}) {
        if (node != nullptr && node->is_connected(TREE_EXITING_SIGNAL, exiting)) {
            node->disconnect(TREE_EXITING_SIGNAL, exiting);
        }
    }
    network_traversal_manager = nullptr;
    signal_carrier = nullptr;
    game_session_data = nullptr;
}
