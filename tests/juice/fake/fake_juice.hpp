#pragma once

#include <juice/juice.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A scripted stand-in for the juice functions, linked in place of the library, so that tests can
// reach the failure branches a real agent does not produce on demand and fire an agent's
// callbacks from threads of their choosing. Everything here is guarded by one lock; callbacks
// are fired outside it.
namespace fake_juice {

struct TurnServerRecord {
    std::string host;
    std::string username;
    std::string password;
    std::uint16_t port = 0;
};

// What the next calls answer.
struct Script {
    bool create_fails = false;
    int gather_result = JUICE_ERR_SUCCESS;
    int local_description_result = JUICE_ERR_SUCCESS;
    std::string local_description{};
    int set_remote_description_result = JUICE_ERR_SUCCESS;
    // Runs inside juice_destroy, on the destroying thread, after the agent is marked destroyed.
    std::function<void(juice_agent_t *)> on_destroy{};
};

// What one agent was given; a copy, taken under the lock.
struct AgentRecord {
    juice_agent_t *handle = nullptr;
    juice_config_t config{};
    std::string stun_server_host;
    bool stun_server_host_given = false;
    std::vector<TurnServerRecord> turn_servers;
    bool gathering_started = false;
    bool remote_gathering_done = false;
    std::size_t local_description_buffer_size = 0;
    std::vector<std::string> remote_descriptions;
    std::vector<std::string> sent;
    bool destroyed = false;
};

// Forgets every agent and restores the default script.
void reset();
void set_script(Script script);
// The send result of one agent from now on.
void set_send_result(juice_agent_t *agent, int result);

std::vector<AgentRecord> agents();
AgentRecord agent(std::size_t index);

int log_level();
juice_log_cb_t log_handler();

// Fire the callbacks the agent was configured with, on the calling thread.
void fire_state_changed(juice_agent_t *agent, juice_state_t state);
void fire_candidate(juice_agent_t *agent, const char *sdp);
void fire_gathering_done(juice_agent_t *agent);
void fire_recv(juice_agent_t *agent, const std::string &datagram);

// A handle that no agent was created with.
juice_agent_t *unknown_agent();

} // namespace fake_juice
