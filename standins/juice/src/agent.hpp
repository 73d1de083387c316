#pragma once

#include "agent_loop.hpp"
#include "state_progression.hpp"

#include <juice/juice.h>

#include <nice/agent.h>

#include <atomic>

namespace juice_standin {

// One ICE agent over libnice: one stream with one UDP component, full (non-trickle) ICE with
// consent freshness, running on its own AgentLoop. libnice emits some signals synchronously
// on whichever thread called it (gathering inside nice_agent_gather_candidates(), connecting
// inside nice_agent_parse_remote_sdp()), so every signal handler only copies its arguments and
// posts them to the loop; the application's callbacks therefore never run inside a libnice call
// made by another thread, and a lock the caller holds around such a call cannot deadlock them.
class Agent {
public:
    explicit Agent(const juice_config_t &config);
    ~Agent();

    Agent(const Agent &) = delete;
    Agent &operator=(const Agent &) = delete;
    Agent(Agent &&) = delete;
    Agent &operator=(Agent &&) = delete;

    // Logs what is wrong with a configuration.
    static bool is_valid(const juice_config_t &config);
    // Applies the servers, the bind address and the port range of a valid configuration. An
    // unresolvable server is logged and skipped.
    void configure(const juice_config_t &config);

    int add_turn_server(const juice_turn_server_t &server);
    int force_relay();
    int gather_candidates();
    int get_local_description(char *buffer, std::size_t size);
    int set_remote_description(const char *sdp);
    int set_remote_gathering_done();
    int send(const char *data, std::size_t size);

    // No callback begins after this; the agent is closed on its loop thread. Returns whether the
    // caller is that thread (a callback destroying its own agent).
    bool begin_close();
    AgentLoop &loop() { return loop_; }

private:
    enum class Role { undecided, controlling, controlled };

    juice_agent_t *handle();
    void take_role(Role role);
    void apply_stun_server(const char *host, uint16_t port);
    void gather_on_loopback_when_alone();

    void report_state(unsigned component_state);
    void report_candidate(NiceCandidate *candidate);
    void report_gathering_done();
    bool has_local_candidates() const;
    void fail_when_nothing_to_check();

    static void on_component_state_changed(NiceAgent *nice, guint stream, guint component, guint state, gpointer self);
    static void on_new_candidate(NiceAgent *nice, NiceCandidate *candidate, gpointer self);
    static void on_gathering_done(NiceAgent *nice, guint stream, gpointer self);
    static void on_datagram(NiceAgent *nice, guint stream, guint component, guint size, gchar *data, gpointer self);
    static void on_closed(GObject *source, GAsyncResult *result, gpointer self);

    const juice_cb_state_changed_t cb_state_changed_;
    const juice_cb_candidate_t cb_candidate_;
    const juice_cb_gathering_done_t cb_gathering_done_;
    const juice_cb_recv_t cb_recv_;
    void *const user_ptr_;

    AgentLoop loop_;
    NiceAgent *nice_;
    guint stream_id_ = 0;
    bool bound_to_address_ = false;

    std::atomic<bool> closing_{false};
    std::atomic<bool> gathering_started_{false};
    std::atomic<Role> role_{Role::undecided};
    // Loop thread only.
    StateProgression progression_;
    bool local_gathering_done_ = false;
    bool remote_description_applied_ = false;
};

} // namespace juice_standin

// The handle of the C API.
struct juice_agent final : juice_standin::Agent {
    using Agent::Agent;
};
