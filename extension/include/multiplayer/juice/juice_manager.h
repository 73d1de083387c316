#pragma once

#include "multiplayer/juice/ice_connection_state.h"
#include "multiplayer/juice/ice_manager.h"
#include "multiplayer/juice/ice_player_model.h"
#include "sync/game_room.h"

#include <juice/juice.h>

#include <cstddef>
#include <mutex>
#include <unordered_map>

// The ICE transport over libjuice: one agent per remote player, each on its own thread.
//
// One mutex guards the agent map and is held around every agent callback, so the callbacks of
// all agents run one at a time and the owner's callbacks are invoked under it; the owner takes
// the same mutex (get_agents_mutex) to replace a callback. An agent is destroyed only after its
// record has left the map and with the mutex released: destroying an agent joins its thread.
class JuiceManager : public ICEManager {
public:
    // What juice_get_local_description may write, without the terminating zero.
    static constexpr std::size_t LOCAL_DESCRIPTION_SIZE = 4096;
    // Each agent holds a thread and a few descriptors, and a server names the players to link
    // with: no more agents than a room has other players (game_room::MAX_PEER_LINKS). A stream
    // past the bound is refused with a warning, as one the library cannot create.
    static constexpr std::size_t MAX_AGENTS = game_room::MAX_PEER_LINKS;

    JuiceManager(const CandidateGatheringCallback &on_gathering_complete,
                 const CandidateStateCallback &on_state_changed, const MessageCallback &on_message_received);
    // Closes every agent, as stop().
    ~JuiceManager() override;

    bool static_init() override;
    bool create_stream(const ICEOptions &options) override;
    JuiceManager &stop() override;
    void static_close() override;
    [[nodiscard]] std::optional<std::string> get_ice_sdp_string(std::int64_t player_id) const override;
    [[nodiscard]] std::optional<std::int64_t> get_stream_id(std::int64_t player_id) const override;
    bool connect_ice_player(std::int64_t player_id, const char *sdp) override;
    // Any thread; sends to every agent, and true only when every send succeeded.
    bool broadcast(const game_events::SerialisedMessage &message) override;
    // Main thread only, never from an agent's callback.
    bool disconnect_player(std::int64_t player_id) override;

    // The mutex the agent callbacks run under.
    [[nodiscard]] std::mutex &get_agents_mutex() const;

    // A link counts as connected only once ICE has completed.
    [[nodiscard]] static ICEConnectionState get_ice_connection_state(juice_state_t state);
    // libjuice's log handler: its lines go into the program's log, their text unchanged.
    static void juice_logger(juice_log_level_t level, const char *message);

    // Registered with every agent; the user pointer is the manager.
    static void juice_cb_state_changed(juice_agent_t *agent, juice_state_t state, void *user_ptr);
    static void juice_cb_candidate(juice_agent_t *agent, const char *sdp, void *user_ptr);
    static void juice_cb_gathering_done(juice_agent_t *agent, void *user_ptr);
    static void juice_cb_recv(juice_agent_t *agent, const char *data, std::size_t size, void *user_ptr);

private:
    using Agents = std::unordered_map<juice_agent_t *, ICEPlayerModel>;

    // The record points into options, which must outlive the juice_create call.
    [[nodiscard]] juice_config_t create_juice_config(const ICEOptions &options);
    // With agents_mutex held.
    static void add_turn_servers(juice_agent_t *agent, const ICEOptions &options);
    // With agents_mutex held: the first record of the player, or the end of the map.
    [[nodiscard]] Agents::const_iterator find_player(std::int64_t player_id) const;
    [[nodiscard]] Agents::iterator find_player(std::int64_t player_id);
    void close_juice_sessions();

    void on_juice_state_changed(juice_agent_t *agent, juice_state_t state);
    void on_juice_candidate(juice_agent_t *agent, const char *sdp);
    void on_juice_gathering_done(juice_agent_t *agent);
    void on_juice_recv(juice_agent_t *agent, const char *data, std::size_t size);

    Agents agents;
    mutable std::mutex agents_mutex;
};
