/*
 * Implements the juice agent over a libnice agent with one stream of one UDP component. libnice
 * signal handlers only post work to the agent's own loop. There, report_state, report_candidate
 * and report_gathering_done call the user's callbacks, so these callbacks run on the loop thread
 * and stop once closing_ is set. The role is fixed by whichever of get_local_description and
 * set_remote_description runs first. Closing is asynchronous: begin_close posts
 * nice_agent_close_async to the loop, and on_closed releases the libnice agent and stops the loop,
 * leaving the destructor nothing to release.
 */
#include "agent.hpp"

#include "host_resolution.hpp"
#include "log.hpp"

#include <nice/interfaces.h>

#include <cstring>
#include <memory>
#include <string>

namespace juice_standin {
namespace {

// Only one component is added, so every libnice call that takes a component passes 1.
constexpr guint component_id = 1;
// Used whenever a STUN or TURN port is given as 0.
constexpr uint16_t default_server_port = 3478;

// Casts any handler signature to GCallback, as g_signal_connect_data requires, with no destroy
// notifier for data and default flags. The handler's real parameters must match what the signal
// passes.
template <typename Handler> void connect_signal(NiceAgent *nice, const char *signal, Handler handler, gpointer data) {
    g_signal_connect_data(nice, signal, reinterpret_cast<GCallback>(handler), data, nullptr,
                          static_cast<GConnectFlags>(0));
}

using AddressList = std::unique_ptr<GList, decltype([](GList *list) { g_list_free_full(list, &g_free); })>;

// True only when libnice can parse the text as an IP address, so host names are rejected.
bool is_ip_literal(const char *address) {
    NiceAddress parsed;
    nice_address_init(&parsed);
    return nice_address_set_from_string(&parsed, address) != FALSE;
}

} // namespace

// The libnice agent is created with the loop's context, so libnice dispatches its own events and
// timers on the loop thread.
Agent::Agent(const juice_config_t &config)
    : cb_state_changed_(config.cb_state_changed), cb_candidate_(config.cb_candidate),
      cb_gathering_done_(config.cb_gathering_done), cb_recv_(config.cb_recv), user_ptr_(config.user_ptr),
      // The non-reliable agent: datagrams are delivered one by one, never merged. Without consent
      // freshness a peer that vanishes is never reported.
      nice_(nice_agent_new_full(loop_.context(), NICE_COMPATIBILITY_RFC5245, NICE_AGENT_OPTION_CONSENT_FRESHNESS)) {
    // Debian builds libnice with UPnP, which would multicast to the LAN; links are UDP only.
    g_object_set(nice_, "upnp", FALSE, "ice-tcp", FALSE, nullptr);
    // A single stream with one component; every later stream call needs its id.
    stream_id_ = nice_agent_add_stream(nice_, 1);
    // The SDP functions need a named stream.
    nice_agent_set_stream_name(nice_, stream_id_, "application");
    // Each handler receives this agent as its user data and recovers the Agent with a static_cast.
    connect_signal(nice_, "component-state-changed", &Agent::on_component_state_changed, this);
    connect_signal(nice_, "new-candidate-full", &Agent::on_new_candidate, this);
    connect_signal(nice_, "candidate-gathering-done", &Agent::on_gathering_done, this);
    // Received datagrams are dispatched in the loop's context, which lets on_datagram call the
    // receive callback directly.
    nice_agent_attach_recv(nice_, stream_id_, component_id, loop_.context(), &Agent::on_datagram, this);
}

Agent::~Agent() {
    // nice_ is already null if on_closed has released it; otherwise the last reference is dropped
    // here.
    if (nice_ != nullptr) {
        g_object_unref(nice_);
    }
}

// A bind address must be an IP literal, because configure parses it without checking the result.
// An end of 0 means no upper bound, so only a nonzero end below the begin is refused (begin 5000,
// end 4000). A negative TURN count, or a positive count with no array, is refused.
bool Agent::is_valid(const juice_config_t &config) {
    if (config.bind_address != nullptr && !is_ip_literal(config.bind_address)) {
        log(JUICE_LOG_LEVEL_ERROR, "Bind address '{}' is not an IP address", config.bind_address);
        return false;
    }
    if (config.local_port_range_end != 0 && config.local_port_range_begin > config.local_port_range_end) {
        log(JUICE_LOG_LEVEL_ERROR, "Local port range {}-{} is empty", config.local_port_range_begin,
            config.local_port_range_end);
        return false;
    }
    if (config.turn_servers_count < 0 || (config.turn_servers_count > 0 && config.turn_servers == nullptr)) {
        log(JUICE_LOG_LEVEL_ERROR, "Invalid TURN server list ({} entries)", config.turn_servers_count);
        return false;
    }
    return true;
}

// Expects is_valid to have passed. A failed STUN resolution only logs, and each TURN server is
// added as juice_add_turn_server would add it, with its result ignored.
void Agent::configure(const juice_config_t &config) {
    if (config.stun_server_host != nullptr) {
        apply_stun_server(config.stun_server_host, config.stun_server_port);
    }
    if (config.bind_address != nullptr) {
        // Remembered so that gather_candidates adds no loopback addresses when the caller chose an
        // address.
        bound_to_address_ = true;
        NiceAddress address;
        nice_address_init(&address);
        nice_address_set_from_string(&address, config.bind_address);
        nice_agent_add_local_address(nice_, &address);
    }
    if (config.local_port_range_begin != 0 || config.local_port_range_end != 0) {
        // An end of 0 opens the range to the top: begin 5000 with end 0 gives 5000-65535, and
        // begin 0 with end 6000 gives 0-6000.
        const guint end = config.local_port_range_end != 0 ? config.local_port_range_end : 65535U;
        nice_agent_set_port_range(nice_, stream_id_, component_id, config.local_port_range_begin, end);
    }
    for (int index = 0; index < config.turn_servers_count; ++index) {
        add_turn_server(config.turn_servers[index]);
    }
}

void Agent::apply_stun_server(const char *host, uint16_t port) {
    // The host name is resolved here, on the calling thread, and libnice receives the numeric
    // address.
    const HostResolution resolved = HostResolution::resolve(host);
    if (!resolved.succeeded()) {
        log(JUICE_LOG_LEVEL_WARN, "STUN server host '{}' cannot be resolved ({}); gathering without it", host,
            resolved.error());
        return;
    }
    const guint server_port = port != 0 ? port : default_server_port;
    g_object_set(nice_, "stun-server", resolved.address().c_str(), "stun-server-port", server_port, nullptr);
    log(JUICE_LOG_LEVEL_DEBUG, "STUN server {}:{}", resolved.address(), server_port);
}

// Returns INVALID when there is no host, and FAILED when the host does not resolve or libnice
// refuses it. A missing username or password is passed as an empty string.
int Agent::add_turn_server(const juice_turn_server_t &server) {
    if (server.host == nullptr) {
        return JUICE_ERR_INVALID;
    }
    const HostResolution resolved = HostResolution::resolve(server.host);
    if (!resolved.succeeded()) {
        log(JUICE_LOG_LEVEL_WARN, "TURN server host '{}' cannot be resolved ({}); skipped", server.host,
            resolved.error());
        return JUICE_ERR_FAILED;
    }
    const guint port = server.port != 0 ? server.port : default_server_port;
    if (nice_agent_set_relay_info(nice_, stream_id_, component_id, resolved.address().c_str(), port,
                                  server.username != nullptr ? server.username : "",
                                  server.password != nullptr ? server.password : "",
                                  NICE_RELAY_TYPE_TURN_UDP) == FALSE) {
        log(JUICE_LOG_LEVEL_ERROR, "libnice refused TURN server {}:{}", resolved.address(), port);
        return JUICE_ERR_FAILED;
    }
    log(JUICE_LOG_LEVEL_DEBUG, "TURN server {}:{}", resolved.address(), port);
    return JUICE_ERR_SUCCESS;
}

int Agent::force_relay() {
    g_object_set(nice_, "force-relay", TRUE, nullptr);
    return JUICE_ERR_SUCCESS;
}

int Agent::gather_candidates() {
    // exchange turns a repeated call into a successful no-op. The flag is reset on failure so that
    // a later call can retry.
    if (gathering_started_.exchange(true)) {
        log(JUICE_LOG_LEVEL_WARN, "Candidate gathering has already started");
        return JUICE_ERR_SUCCESS;
    }
    if (!bound_to_address_) {
        gather_on_loopback_when_alone();
    }
    if (nice_agent_gather_candidates(nice_, stream_id_) == FALSE) {
        gathering_started_.store(false);
        log(JUICE_LOG_LEVEL_ERROR, "Candidate gathering cannot start: no local address or port is usable");
        return JUICE_ERR_FAILED;
    }
    return JUICE_ERR_SUCCESS;
}

// libnice never gathers on loopback by itself, so a machine whose only interface is loopback (a
// test's network namespace) would have no candidate at all. Elsewhere nothing changes.
void Agent::gather_on_loopback_when_alone() {
    // If any interface other than loopback exists, libnice's own gathering is enough.
    const AddressList usable(nice_interfaces_get_local_ips(FALSE));
    if (usable) {
        return;
    }
    // Each listed address that parses is added as a local address to gather on.
    const AddressList with_loopback(nice_interfaces_get_local_ips(TRUE));
    for (const GList *entry = with_loopback.get(); entry != nullptr; entry = entry->next) {
        const char *text = static_cast<const char *>(entry->data);
        NiceAddress address;
        nice_address_init(&address);
        if (nice_address_set_from_string(&address, text) != FALSE) {
            nice_agent_add_local_address(nice_, &address);
            log(JUICE_LOG_LEVEL_INFO, "No network interface but loopback: gathering on {}", text);
        }
    }
}

int Agent::get_local_description(char *buffer, std::size_t size) {
    // The buffer must have room for at least the terminating zero byte.
    if (buffer == nullptr || size == 0) {
        return JUICE_ERR_INVALID;
    }
    // Writing the description first makes this side controlling, unless a role was already taken.
    take_role(Role::controlling);
    const std::unique_ptr<gchar, decltype(&g_free)> sdp(nice_agent_generate_local_sdp(nice_), &g_free);
    if (!sdp) {
        return JUICE_ERR_FAILED;
    }
    const std::size_t length = std::strlen(sdp.get());
    // The zero byte needs one more place: a 120-character description needs a size of 121 or more,
    // otherwise TOO_LARGE is returned and the buffer is left untouched.
    if (length >= size) {
        return JUICE_ERR_TOO_LARGE;
    }
    // Copies length + 1 bytes so the terminating zero is included.
    std::memcpy(buffer, sdp.get(), length + 1);
    return JUICE_ERR_SUCCESS;
}

int Agent::set_remote_description(const char *sdp) {
    if (sdp == nullptr) {
        return JUICE_ERR_INVALID;
    }
    // Applying the peer's description first makes this side controlled.
    take_role(Role::controlled);
    // libnice answers 0, not an error, for garbage and for a description without candidates,
    // which would leave the link connecting for ever.
    const int added = nice_agent_parse_remote_sdp(nice_, sdp);
    if (added <= 0) {
        log(JUICE_LOG_LEVEL_WARN, "Remote description refused: no usable candidate (libnice result {})", added);
        return JUICE_ERR_INVALID;
    }
    // The flag is set on the loop thread, where report_gathering_done also reads it, so the check
    // runs after whichever of the two events comes last.
    loop_.post([this] {
        remote_description_applied_ = true;
        fail_when_nothing_to_check();
    });
    return JUICE_ERR_SUCCESS;
}

int Agent::set_remote_gathering_done() {
    return nice_agent_peer_candidate_gathering_done(nice_, stream_id_) != FALSE ? JUICE_ERR_SUCCESS : JUICE_ERR_FAILED;
}

int Agent::send(const char *data, std::size_t size) {
    // An empty datagram may come with a null pointer; only a null pointer with a nonzero size is
    // refused.
    if (data == nullptr && size != 0) {
        return JUICE_ERR_INVALID;
    }
    GOutputVector buffer{data, size};
    NiceOutputMessage message{&buffer, 1};
    GError *error = nullptr;
    const gint sent =
        nice_agent_send_messages_nonblocking(nice_, stream_id_, component_id, &message, 1, nullptr, &error);
    // One message was given, so 1 means it was sent. 0 means it would block, and a negative count
    // is a failure unless the error says would-block.
    if (sent == 1) {
        return JUICE_ERR_SUCCESS;
    }
    int result = sent == 0 ? JUICE_ERR_AGAIN : JUICE_ERR_FAILED;
    if (error != nullptr) {
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK) != FALSE) {
            result = JUICE_ERR_AGAIN;
        }
        log(JUICE_LOG_LEVEL_DEBUG, "Datagram of {} bytes not sent: {}", size, error->message);
        g_error_free(error);
    }
    return result;
}

// closing_ is set before the close is posted, so nothing more is reported. The result tells
// whether the caller is on the loop thread itself, where the close can only be scheduled.
bool Agent::begin_close() {
    closing_.store(true);
    // nice_agent_close_async() completes only in the context that is the calling thread's default.
    loop_.post([this] { nice_agent_close_async(nice_, &Agent::on_closed, this); });
    return loop_.runs_on_this_thread();
}

// The agent is its own handle: a static_cast to the juice_agent_t base it derives from.
juice_agent_t *Agent::handle() {
    return static_cast<juice_agent_t *>(this);
}

// Like the ICE library: the side that writes its description first offers and controls, the side
// that applies the peer's first answers. Two offering sides settle it by ICE's role conflict rule.
void Agent::take_role(Role role) {
    // compare_exchange_strong lets only the first call set the role. Later calls, from either
    // side, leave both the role and the controlling-mode property unchanged.
    Role undecided = Role::undecided;
    if (role_.compare_exchange_strong(undecided, role)) {
        g_object_set(nice_, "controlling-mode", role == Role::controlling ? TRUE : FALSE, nullptr);
    }
}

void Agent::report_state(unsigned component_state) {
    // One libnice state may yield several juice states from progression_. Reporting stops at the
    // first one seen while closing_ is set or with no callback, so no state is delivered once a
    // close begins.
    for (const juice_state_t state : progression_.advance(component_state)) {
        if (closing_.load() || cb_state_changed_ == nullptr) {
            return;
        }
        cb_state_changed_(handle(), state, user_ptr_);
    }
}

void Agent::report_candidate(NiceCandidate *candidate) {
    if (closing_.load() || cb_candidate_ == nullptr) {
        return;
    }
    // Converted to a single a=candidate line, which is freed with g_free after the callback
    // returns.
    const std::unique_ptr<gchar, decltype(&g_free)> line(nice_agent_generate_local_candidate_sdp(nice_, candidate),
                                                         &g_free);
    if (line) {
        cb_candidate_(handle(), line.get(), user_ptr_);
    }
}

void Agent::report_gathering_done() {
    // Set before the check below, which needs both this flag and remote_description_applied_.
    local_gathering_done_ = true;
    if (!has_local_candidates()) {
        log(JUICE_LOG_LEVEL_WARN, "Candidate gathering finished without any candidate");
    }
    if (!closing_.load() && cb_gathering_done_ != nullptr) {
        cb_gathering_done_(handle(), user_ptr_);
    }
    fail_when_nothing_to_check();
}

bool Agent::has_local_candidates() const {
    // The returned list is walked only to test for emptiness; each candidate and the list itself
    // are freed before returning.
    GSList *candidates = nice_agent_get_local_candidates(nice_, stream_id_, component_id);
    const bool any = candidates != nullptr;
    for (GSList *entry = candidates; entry != nullptr; entry = entry->next) {
        nice_candidate_free(static_cast<NiceCandidate *>(entry->data));
    }
    g_slist_free(candidates);
    return any;
}

// libnice leaves an agent without local candidates (a relay that refused it, with relaying forced)
// connecting for ever once it has the peer's candidates: there is no pair to check, so fail it.
void Agent::fail_when_nothing_to_check() {
    // Acts only when gathering has finished and the peer's description is applied. If any local
    // candidate exists, libnice checks the pairs itself.
    if (!local_gathering_done_ || !remote_description_applied_ || closing_.load() || has_local_candidates()) {
        return;
    }
    log(JUICE_LOG_LEVEL_WARN, "No local candidate to pair with the remote description: the link fails");
    // Reported as libnice's failed state, so it passes through the same progression and closing_
    // check as a real state change.
    report_state(NICE_COMPONENT_STATE_FAILED);
}

void Agent::on_component_state_changed(NiceAgent * /*nice*/, guint /*stream*/, guint /*component*/, guint state,
                                       gpointer self) {
    auto *agent = static_cast<Agent *>(self);
    // Posting moves the report off whatever thread raised the signal, so the callback runs on the
    // loop thread.
    agent->loop_.post([agent, state] { agent->report_state(state); });
}

void Agent::on_new_candidate(NiceAgent * /*nice*/, NiceCandidate *candidate, gpointer self) {
    auto *agent = static_cast<Agent *>(self);
    // A copy travels with the posted task, so it does not depend on libnice's candidate outliving
    // the signal. shared_ptr keeps the lambda copyable and frees the copy when its last holder
    // goes.
    std::shared_ptr<NiceCandidate> copy(nice_candidate_copy(candidate), &nice_candidate_free);
    agent->loop_.post([agent, copy] { agent->report_candidate(copy.get()); });
}

void Agent::on_gathering_done(NiceAgent * /*nice*/, guint /*stream*/, gpointer self) {
    auto *agent = static_cast<Agent *>(self);
    agent->loop_.post([agent] { agent->report_gathering_done(); });
}

// Runs on the loop thread: libnice dispatches received datagrams in the context given to
// nice_agent_attach_recv() and queues them there when they arrive elsewhere.
void Agent::on_datagram(NiceAgent * /*nice*/, guint /*stream*/, guint /*component*/, guint size, gchar *data,
                        gpointer self) {
    auto *agent = static_cast<Agent *>(self);
    // Datagrams that arrive after begin_close are dropped.
    if (agent->closing_.load() || agent->cb_recv_ == nullptr) {
        return;
    }
    agent->cb_recv_(agent->handle(), data, size, agent->user_ptr_);
}

void Agent::on_closed(GObject * /*source*/, GAsyncResult * /*result*/, gpointer self) {
    auto *agent = static_cast<Agent *>(self);
    // Releases the libnice agent on the loop thread and sets nice_ to null, so the destructor does
    // not release it again; the loop is then stopped.
    g_object_unref(agent->nice_);
    agent->nice_ = nullptr;
    agent->loop_.quit();
}

} // namespace juice_standin
