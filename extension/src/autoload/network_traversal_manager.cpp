/*
 * Wraps a JuiceManager in a Godot node: stream creation, SDP lookup, connecting, broadcasting and
 * disconnecting are all forwarded to it, while a map records the latest ICE request id asked for
 * each player. The ICE library is set up when the node enters the tree and closed when it leaves.
 * The three callback members are handed to the manager at construction. The setters and
 * clear_callbacks swap them only while holding the manager's agents mutex, under which the
 * callbacks run, and drop the old callbacks after unlocking.
 */
#include "autoload/network_traversal_manager.h"

#include "multiplayer/juice/juice_manager.h"

#include <utility>

using namespace godot;

NetworkTraversalManager::NetworkTraversalManager()
    : ice_manager(
          std::make_unique<JuiceManager>(gathering_complete_callback, state_changed_callback, ice_message_callback)) {}

NetworkTraversalManager::~NetworkTraversalManager() {
    // Reset in the destructor body, so the manager and its agents are destroyed before any other
    // member, including the callbacks and the id map.
    ice_manager.reset();
}

void NetworkTraversalManager::_bind_methods() {}

void NetworkTraversalManager::_ready() {
    set_process(false);
    set_physics_process(false);
    set_process_input(false);
}

void NetworkTraversalManager::_enter_tree() {
    ice_manager->static_init();
}

void NetworkTraversalManager::_exit_tree() {
    ice_manager->static_close();
}

void NetworkTraversalManager::_process(double) {}

void NetworkTraversalManager::_physics_process(double) {}

bool NetworkTraversalManager::create_stream(const ICEOptions &options) {
    // The lobby compares every report with this id, also for a stream that failed to start.
    ice_request_ids[options.player_id] = options.request_id;
    return ice_manager->create_stream(options);
}

NetworkTraversalManager *NetworkTraversalManager::stop_ice_manager() {
    ice_manager->stop();
    // Every recorded request id is forgotten, so get_ice_request_id then returns NO_ICE_REQUEST_ID
    // for every player.
    ice_request_ids.clear();
    return this;
}

std::optional<std::string> NetworkTraversalManager::get_ice_sdp_string(std::int64_t player_id) const {
    return ice_manager->get_ice_sdp_string(player_id);
}

std::optional<std::int64_t> NetworkTraversalManager::get_stream_id(std::int64_t player_id) const {
    return ice_manager->get_stream_id(player_id);
}

bool NetworkTraversalManager::connect_ice_player(std::int64_t player_id, const char *sdp) {
    return ice_manager->connect_ice_player(player_id, sdp);
}

bool NetworkTraversalManager::broadcast(const game_events::SerialisedMessage &message) {
    // A message whose second element is 0 is reported as sent without ever reaching the ICE
    // manager.
    if (message.second == 0) {
        return true;
    }
    return ice_manager->broadcast(message);
}

bool NetworkTraversalManager::disconnect_player(std::int64_t player_id) {
    // The request id is erased whether or not the manager had a stream for the player.
    ice_request_ids.erase(player_id);
    return ice_manager->disconnect_player(player_id);
}

std::unique_lock<std::mutex> NetworkTraversalManager::lock_callbacks() const {
    // This node always makes a JuiceManager, whose mutex its agents' callbacks run under.
    return std::unique_lock(static_cast<const JuiceManager &>(*ice_manager).get_agents_mutex());
}

template <typename Callback> void NetworkTraversalManager::replace_callback(Callback &slot, Callback replacement) {
    {
        const std::unique_lock lock = lock_callbacks();
        // After the swap, replacement holds the old callback and is destroyed when this function
        // returns.
        slot.swap(replacement);
    }
    // The previous callback is released outside the lock, now that it cannot be running.
}

NetworkTraversalManager *
NetworkTraversalManager::set_on_candidate_gathering_complete(const ICEManager::CandidateGatheringCallback &callback) {
    replace_callback(gathering_complete_callback, callback);
    return this;
}

NetworkTraversalManager *
NetworkTraversalManager::set_on_candidate_state_changed(const ICEManager::CandidateStateCallback &callback) {
    replace_callback(state_changed_callback, callback);
    return this;
}

NetworkTraversalManager *NetworkTraversalManager::set_on_message(const ICEManager::MessageCallback &callback) {
    replace_callback(ice_message_callback, callback);
    return this;
}

NetworkTraversalManager *NetworkTraversalManager::clear_callbacks() {
    // Released outside the lock, like a replaced callback.
    ICEManager::CandidateGatheringCallback old_gathering;
    ICEManager::CandidateStateCallback old_state;
    ICEManager::MessageCallback old_message;
    {
        const std::unique_lock lock = lock_callbacks();
        gathering_complete_callback.swap(old_gathering);
        state_changed_callback.swap(old_state);
        ice_message_callback.swap(old_message);
    }
    return this;
}

std::int64_t NetworkTraversalManager::get_ice_request_id(std::int64_t player_id) const {
    const auto found = ice_request_ids.find(player_id);
    // A player never given a stream, or already disconnected, gets NO_ICE_REQUEST_ID.
    return found != ice_request_ids.end() ? found->second : NO_ICE_REQUEST_ID;
}
