#pragma once

#include "multiplayer/events/game_event.h"
#include "multiplayer/juice/ice_manager.h"
#include "multiplayer/juice/ice_options.h"

#include <godot_cpp/classes/node.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

// The global node through which the game uses its peer links: it owns the ICE transport (one
// agent per remote player), remembers the ICE request id of each player's stream and holds the
// three callbacks through which the agents report to whoever listens now.
//
// The operations run on the main thread, except broadcast. The callbacks run on the agents'
// threads under the transport's lock; a setter takes the same lock, so once it returns the
// callback it replaced is no longer running. A callback must not call this node or the
// transport (it would wait for the lock it runs under): it logs, defers or queues.
class NetworkTraversalManager : public godot::Node {
    GDCLASS(NetworkTraversalManager, godot::Node)

public:
    static constexpr const char *NODE_PATH = "/root/GlobalNetworkTraversalManager";
    // The ICE request id of a player without a stream.
    static constexpr std::int64_t NO_ICE_REQUEST_ID = std::numeric_limits<std::int64_t>::min();

    NetworkTraversalManager();
    // The transport goes first, closing every agent, so none reports into a freed callback.
    ~NetworkTraversalManager() override;

    void _ready() override;
    void _enter_tree() override;
    void _exit_tree() override;
    void _process(double delta) override;
    void _physics_process(double delta) override;

    // Records the options' request id for the player even when the stream cannot be made.
    bool create_stream(const ICEOptions &options);
    // Closes every agent and forgets every request id.
    NetworkTraversalManager *stop_ice_manager();
    [[nodiscard]] std::optional<std::string> get_ice_sdp_string(std::int64_t player_id) const;
    [[nodiscard]] std::optional<std::int64_t> get_stream_id(std::int64_t player_id) const;
    bool connect_ice_player(std::int64_t player_id, const char *sdp);
    // The coordinator's broadcast thread. An empty buffer is not sent and counts as sent.
    bool broadcast(const game_events::SerialisedMessage &message);
    // Forgets the player's request id; true when an agent for the player was destroyed.
    bool disconnect_player(std::int64_t player_id);

    NetworkTraversalManager *
    set_on_candidate_gathering_complete(const ICEManager::CandidateGatheringCallback &callback);
    NetworkTraversalManager *set_on_candidate_state_changed(const ICEManager::CandidateStateCallback &callback);
    NetworkTraversalManager *set_on_message(const ICEManager::MessageCallback &callback);
    // Agents then report to nobody.
    NetworkTraversalManager *clear_callbacks();

    // NO_ICE_REQUEST_ID when the player has none.
    [[nodiscard]] std::int64_t get_ice_request_id(std::int64_t player_id) const;

protected:
    static void _bind_methods();

private:
    // The lock the transport runs its callbacks under.
    [[nodiscard]] std::unique_lock<std::mutex> lock_callbacks() const;
    template <typename Callback> void replace_callback(Callback &slot, Callback replacement);

    // Main thread only.
    std::unordered_map<std::int64_t, std::int64_t> ice_request_ids;
    ICEManager::CandidateGatheringCallback gathering_complete_callback;
    ICEManager::CandidateStateCallback state_changed_callback;
    ICEManager::MessageCallback ice_message_callback;
    // Refers to the three callbacks above.
    std::unique_ptr<ICEManager> ice_manager;
};
