/*
 * Runs one libjuice ICE agent per remote player and routes the library's callbacks back to the
 * ICEManager hooks. create_stream builds an agent from ICEOptions, files an ICEPlayerModel under
 * the agent pointer and starts gathering. When gathering ends, the local description lands in the
 * model for get_ice_sdp_string, and connect_ice_player hands the peer's description to the agent.
 * Static trampolines recover the manager from user_ptr, and every handler looks its agent up under
 * agents_mutex, which guards the map between callers and libjuice's threads. Agents are destroyed
 * only after leaving the map, with the lock released.
 */
#include "multiplayer/juice/juice_manager.h"

#include "multiplayer/juice/sdp_log_mask.h"
#include "util/enum_util.h"
#include "util/log_rate_limiter.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// libjuice hands out nothing but text pointers; a null one is logged as empty text.
std::string_view text_or_empty(const char *text) {
    return text != nullptr ? std::string_view(text) : std::string_view();
}

} // namespace

JuiceManager::JuiceManager(const CandidateGatheringCallback &on_gathering_complete,
                           const CandidateStateCallback &on_state_changed, const MessageCallback &on_message_received)
    : ICEManager(on_gathering_complete, on_state_changed, on_message_received) {}

// Each agent holds this manager as user_ptr, so all of them are destroyed before the manager goes
// away.
JuiceManager::~JuiceManager() {
    close_juice_sessions();
}

// Process-wide setup: from here on, libjuice log lines at info level and above reach juice_logger
// and so spdlog. It always returns true.
bool JuiceManager::static_init() {
    juice_set_log_level(JUICE_LOG_LEVEL_INFO);
    juice_set_log_handler(&JuiceManager::juice_logger);
    return true;
}

void JuiceManager::static_close() {}

// Fills a per-agent config whose callbacks are the static trampolines. The STUN host is a pointer
// into options, so options must stay alive while juice_create reads the config.
juice_config_t JuiceManager::create_juice_config(const ICEOptions &options) {
    juice_config_t config{};
    config.concurrency_mode = JUICE_CONCURRENCY_MODE_THREAD;
    // No host: no STUN server, rather than one that cannot be resolved.
    config.stun_server_host = options.stun_server_host.empty() ? nullptr : options.stun_server_host.c_str();
    config.stun_server_port = options.stun_server_port;
    // TURN servers are added once the agent exists.
    config.turn_servers = nullptr;
    config.turn_servers_count = 0;
    config.bind_address = nullptr;
    config.local_port_range_begin = 0;
    config.local_port_range_end = 0;
    config.cb_state_changed = &JuiceManager::juice_cb_state_changed;
    config.cb_candidate = &JuiceManager::juice_cb_candidate;
    config.cb_gathering_done = &JuiceManager::juice_cb_gathering_done;
    config.cb_recv = &JuiceManager::juice_cb_recv;
    // The trampolines cast user_ptr back to JuiceManager, which is why this object must outlive
    // its agents.
    config.user_ptr = this;
    return config;
}

// Called by create_stream under agents_mutex, after the agent exists and before gathering starts.
// Each record borrows the strings of options.
void JuiceManager::add_turn_servers(juice_agent_t *agent, const ICEOptions &options) {
    for (const ICEOptions::TurnServer &server : options.turn_servers) {
        const juice_turn_server_t record{server.host.c_str(), server.username.c_str(), server.password.c_str(),
                                         server.port};
        // libjuice logs a server it cannot use; the agent goes on without it.
        juice_add_turn_server(agent, &record);
    }
}

// Returns false when MAX_AGENTS agents are open, libjuice refuses the agent, or gathering fails to
// start. In that last case the agent stays in the map, so disconnect_player or stop still destroys
// it. A second stream for a player who already has one is not refused.
bool JuiceManager::create_stream(const ICEOptions &options) {
    {
        // Agents are made on the main thread only, so the count cannot grow past this check.
        const std::lock_guard lock(agents_mutex);
        if (agents.size() >= MAX_AGENTS) {
            SPDLOG_WARN("Refusing a Juice agent for communication to player {}: {} agents are open, one per other "
                        "player a room holds",
                        options.player_id, agents.size());
            return false;
        }
    }
    const juice_config_t config = create_juice_config(options);
    juice_agent_t *agent = juice_create(&config);
    if (agent == nullptr) {
        SPDLOG_CRITICAL("Failed to create Juice agent for communication to player {}", options.player_id);
        return false;
    }
    {
        const std::lock_guard lock(agents_mutex);
        // A handle the library hands out again belongs to the new agent.
        agents.erase(agent);
        // The request id becomes the model's stream id, which every hook later reports as
        // ice_request_id.
        agents.try_emplace(agent, options.request_id, options.player_id);
        add_turn_servers(agent, options);
        SPDLOG_INFO("Juice agent created for communication to player {}", options.player_id);
    }
    // Outside the lock: the agent's first callbacks may already want it.
    const int result = juice_gather_candidates(agent);
    if (result != JUICE_ERR_SUCCESS) {
        SPDLOG_ERROR("Failed to gather ICE candidates for player {}. Error code: {}", options.player_id, result);
        return false;
    }
    SPDLOG_INFO("Gathering ICE candidates for player {}", options.player_id);
    return true;
}

// Destroys every agent and returns the manager for chaining. The map is left empty, so
// create_stream can add agents afterwards.
JuiceManager &JuiceManager::stop() {
    close_juice_sessions();
    return *this;
}

void JuiceManager::close_juice_sessions() {
    // Swapping the whole map out empties it at once: callbacks that arrive while agents are being
    // destroyed find no entry and return early.
    Agents closing;
    {
        const std::lock_guard lock(agents_mutex);
        closing.swap(agents);
    }
    // Destroying an agent joins its thread, whose callback may be waiting for the lock.
    if (closing.empty()) {
        return;
    }
    SPDLOG_WARN("Closing Juice session...");
    for (const auto &[agent, model] : closing) {
        SPDLOG_WARN("Destroying communication to player {}", model.get_player_id());
        juice_destroy(agent);
    }
    SPDLOG_WARN("All Juice sessions closed");
}

// Linear search by player id, since the map is keyed by agent pointer; callers hold agents_mutex.
// With two entries for one player, the first in iteration order is found.
JuiceManager::Agents::const_iterator JuiceManager::find_player(std::int64_t player_id) const {
    return std::find_if(agents.begin(), agents.end(), [player_id](const Agents::value_type &entry) {
        return entry.second.get_player_id() == player_id;
    });
}

JuiceManager::Agents::iterator JuiceManager::find_player(std::int64_t player_id) {
    return std::find_if(agents.begin(), agents.end(), [player_id](const Agents::value_type &entry) {
        return entry.second.get_player_id() == player_id;
    });
}

// Gives the local description only once gathering has completed with a non-empty one. A failed
// read in on_juice_gathering_done still marks gathering complete, so that case shows up here as
// empty SDP, not as still gathering.
std::optional<std::string> JuiceManager::get_ice_sdp_string(std::int64_t player_id) const {
    const std::lock_guard lock(agents_mutex);
    const auto found = find_player(player_id);
    if (found == agents.end()) {
        SPDLOG_WARN("Failed to get ICE SDP for player {} as the player is not found", player_id);
        return std::nullopt;
    }
    const ICEPlayerModel &model = found->second;
    if (!model.is_ice_candidate_gathering_complete()) {
        SPDLOG_WARN("ICE candidate gathering is not yet complete for player {}", player_id);
        return std::nullopt;
    }
    if (model.get_ice_sdp().empty()) {
        SPDLOG_WARN("ICE SDP is empty for player {}", player_id);
        return std::nullopt;
    }
    // Copied while the lock is held, since the model may be erased as soon as the lock is
    // released.
    return model.get_ice_sdp();
}

// The stream id is the request id the player's agent was created with; the result is nullopt when
// the player has no agent.
std::optional<std::int64_t> JuiceManager::get_stream_id(std::int64_t player_id) const {
    const std::lock_guard lock(agents_mutex);
    const auto found = find_player(player_id);
    if (found == agents.end()) {
        return std::nullopt;
    }
    return found->second.get_stream_id();
}

// Applies the peer's description to its agent. The sdp text goes to libjuice as given; only the
// log copies are masked, with a null shown as empty.
bool JuiceManager::connect_ice_player(std::int64_t player_id, const char *sdp) {
    const std::lock_guard lock(agents_mutex);
    const auto found = find_player(player_id);
    if (found == agents.end()) {
        SPDLOG_ERROR("Failed to find player id {} when setting the SDP", player_id);
        return false;
    }
    // Called with the lock held, so disconnect_player or close_juice_sessions cannot take out and
    // destroy this agent during the call.
    const int result = juice_set_remote_description(found->first, sdp);
    if (result != JUICE_ERR_SUCCESS) {
        SPDLOG_ERROR("Failed to set remote SDP for player {} (using SDP '{}'). Error: {}", player_id,
                     SdpLogMask::mask(text_or_empty(sdp)), result);
        return false;
    }
    SPDLOG_INFO("Remote SDP set for player {}. SDP: {}", player_id, SdpLogMask::mask(text_or_empty(sdp)));
    return true;
}

// Sends the same bytes to every agent, keeps going past a failed send, and returns false when any
// send failed or no agent exists. Example: with three agents and the second failing, the other two
// are still reached and the result is false.
bool JuiceManager::broadcast(const game_events::SerialisedMessage &message) {
    const auto &[bytes, size] = message;
    const std::lock_guard lock(agents_mutex);
    if (agents.empty()) {
        // Every sync tick of a game whose peers have all gone: once a second is enough.
        SPDLOG_PEER_ERROR("No Juice agents found to broadcast a message of length {}", size);
        return false;
    }
    bool every_send_succeeded = true;
    for (const auto &[agent, model] : agents) {
        const int result = juice_send(agent, reinterpret_cast<const char *>(bytes), size);
        if (result != JUICE_ERR_SUCCESS) {
            SPDLOG_ERROR("Failed to send message of length {} to player {}. Error: {}", size, model.get_player_id(),
                         result);
            every_send_succeeded = false;
        }
    }
    if (!every_send_succeeded) {
        SPDLOG_PEER_ERROR("Failed to broadcast a message of length {} to at least one person", size);
    }
    return every_send_succeeded;
}

// Returns false when no agent serves the player. Extracting the node keeps the agent pointer as
// the node's key after the entry has left the map and the lock is gone.
bool JuiceManager::disconnect_player(std::int64_t player_id) {
    Agents::node_type removed;
    {
        const std::lock_guard lock(agents_mutex);
        const auto found = find_player(player_id);
        if (found != agents.end()) {
            removed = agents.extract(found);
        }
    }
    if (removed.empty()) {
        return false;
    }
    // After the lock is released: destroying the agent joins its thread.
    SPDLOG_WARN("Destroying Juice agent that handles player id {}", player_id);
    juice_destroy(removed.key());
    return true;
}

// Hands the map's mutex to outside callers. It is mutable, which lets const lookups lock it too.
std::mutex &JuiceManager::get_agents_mutex() const {
    return agents_mutex;
}

// Folds libjuice states into three: only COMPLETED counts as CONNECTED, so JUICE_STATE_CONNECTED
// still reports CONNECTING. DISCONNECTED, FAILED and any value the switch does not list report
// FAILED.
ICEConnectionState JuiceManager::get_ice_connection_state(juice_state_t state) {
    switch (state) {
        case JUICE_STATE_GATHERING:
        case JUICE_STATE_CONNECTING:
        case JUICE_STATE_CONNECTED:
            return ICEConnectionState::CONNECTING;
        case JUICE_STATE_COMPLETED:
            return ICEConnectionState::CONNECTED;
        case JUICE_STATE_DISCONNECTED:
        case JUICE_STATE_FAILED:
            return ICEConnectionState::FAILED;
    }
    return ICEConnectionState::FAILED;
}

// Maps libjuice levels onto spdlog. Verbose, debug and NONE lines are dropped, and an unlisted
// level logs at info.
void JuiceManager::juice_logger(juice_log_level_t level, const char *message) {
    // The text goes in as an argument: libnice's lines may hold braces.
    const std::string_view text = text_or_empty(message);
    switch (level) {
        case JUICE_LOG_LEVEL_VERBOSE:
        case JUICE_LOG_LEVEL_DEBUG:
        case JUICE_LOG_LEVEL_NONE:
            return;
        case JUICE_LOG_LEVEL_INFO:
            SPDLOG_INFO("{}", text);
            return;
        case JUICE_LOG_LEVEL_WARN:
            SPDLOG_WARN("{}", text);
            return;
        case JUICE_LOG_LEVEL_ERROR:
            SPDLOG_ERROR("{}", text);
            return;
        case JUICE_LOG_LEVEL_FATAL:
            SPDLOG_CRITICAL("{}", text);
            return;
    }
    SPDLOG_INFO("{}", text);
}

// These four trampolines turn libjuice's C callbacks into member calls on the manager stored as
// user_ptr.
void JuiceManager::juice_cb_state_changed(juice_agent_t *agent, juice_state_t state, void *user_ptr) {
    static_cast<JuiceManager *>(user_ptr)->on_juice_state_changed(agent, state);
}

void JuiceManager::juice_cb_candidate(juice_agent_t *agent, const char *sdp, void *user_ptr) {
    static_cast<JuiceManager *>(user_ptr)->on_juice_candidate(agent, sdp);
}

void JuiceManager::juice_cb_gathering_done(juice_agent_t *agent, void *user_ptr) {
    static_cast<JuiceManager *>(user_ptr)->on_juice_gathering_done(agent);
}

void JuiceManager::juice_cb_recv(juice_agent_t *agent, const char *data, std::size_t size, void *user_ptr) {
    static_cast<JuiceManager *>(user_ptr)->on_juice_recv(agent, data, size);
}

void JuiceManager::on_juice_state_changed(juice_agent_t *agent, juice_state_t state) {
    const std::lock_guard lock(agents_mutex);
    const auto found = agents.find(agent);
    if (found == agents.end()) {
        // An agent already taken out by disconnect_player or close_juice_sessions can still call
        // in until it is destroyed; such calls land here.
        SPDLOG_ERROR("ICE state changed from an unknown agent. State: {}", juice_state_to_string(state));
        return;
    }
    const ICEPlayerModel &model = found->second;
    const ICEConnectionState mapped = get_ice_connection_state(state);
    SPDLOG_INFO("Juice Agent for player {} changed state to {} ({})", model.get_player_id(),
                juice_state_to_string(state), EnumUtil::to_string(mapped));
    // The listener runs with agents_mutex held, and std::mutex is not recursive, so a listener
    // must not call a locking method of this manager.
    on_candidate_state_changed(model.get_player_id(), model.get_stream_id(), mapped);
}

void JuiceManager::on_juice_candidate(juice_agent_t *agent, const char *sdp) {
    const std::lock_guard lock(agents_mutex);
    const auto found = agents.find(agent);
    if (found == agents.end()) {
        SPDLOG_ERROR("ICE candidate discovered from an unknown agent. SDP: {}", SdpLogMask::mask(text_or_empty(sdp)));
        return;
    }
    // Candidates travel inside the full description once gathering is done.
    SPDLOG_INFO("Juice Agent for player {} and request id {} discovered a candidate. SDP: {}",
                found->second.get_player_id(), found->second.get_stream_id(), SdpLogMask::mask(text_or_empty(sdp)));
}

// Stores the local description and marks gathering complete, also on failure, then tells the
// listener whether the description was read.
void JuiceManager::on_juice_gathering_done(juice_agent_t *agent) {
    const std::lock_guard lock(agents_mutex);
    // Full ICE: the peer's description will hold all of its candidates.
    juice_set_remote_gathering_done(agent);
    const auto found = agents.find(agent);
    if (found == agents.end()) {
        SPDLOG_WARN("ICE gathering done from an unknown agent");
        return;
    }
    ICEPlayerModel &model = found->second;
    // A zero-filled buffer of LOCAL_DESCRIPTION_SIZE characters for libjuice to write its text
    // into.
    std::string sdp(LOCAL_DESCRIPTION_SIZE, '\0');
    const int result = juice_get_local_description(agent, sdp.data(), LOCAL_DESCRIPTION_SIZE);
    const bool success = result == JUICE_ERR_SUCCESS;
    if (success) {
        // Cut at the first NUL. When none is found, find returns npos and min keeps the whole
        // buffer. Example: a 300-character description leaves a string of length 300.
        sdp.resize(std::min(sdp.find('\0'), LOCAL_DESCRIPTION_SIZE));
        SPDLOG_INFO("Juice Agent for player {} has finished gathering candidates. SDP: {}", model.get_player_id(),
                    SdpLogMask::mask(sdp));
        model.set_ice_sdp(std::move(sdp));
    } else {
        SPDLOG_ERROR("Juice Agent for player {} failed to get the local SDP. Error: {}", model.get_player_id(), result);
    }
    model.set_is_ice_candidate_gathering_complete(true);
    // Called with the lock held, like every listener here.
    on_candidate_gathering_complete(model.get_player_id(), model.get_stream_id(), success);
}

void JuiceManager::on_juice_recv(juice_agent_t *agent, const char *data, std::size_t size) {
    const std::lock_guard lock(agents_mutex);
    const auto found = agents.find(agent);
    if (found == agents.end()) {
        SPDLOG_WARN("Received a message of length {} from an unknown agent", size);
        return;
    }
    // on_message skips an unset callback, so this catch only sees a std::bad_function_call raised
    // inside the listener.
    try {
        // A view of the library's buffer: the listener copies what it keeps.
        on_message(found->second.get_player_id(), found->second.get_stream_id(), std::string_view(data, size));
    } catch (const std::bad_function_call &error) {
        SPDLOG_ERROR("Juice Agent for player failed to call: on_message (message length {}). Reason: {}", size,
                     error.what());
    }
}
