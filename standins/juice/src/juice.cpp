// The C API: argument checks, then the agent.
#include "agent.hpp"
#include "log.hpp"

#include <juice/juice.h>
#include <juice/juice_testing.h>

using juice_standin::log;

extern "C" {

// Answers NULL for a missing or invalid configuration, where is_valid() logs why, and for a
// ResourceShortage thrown while the agent and its loop are built; no other exception is caught
// here.
juice_agent_t *juice_create(const juice_config_t *config) {
    if (config == nullptr) {
        log(JUICE_LOG_LEVEL_ERROR, "No agent configuration");
        return nullptr;
    }
    if (!juice_standin::Agent::is_valid(*config)) {
        return nullptr;
    }
    // Installs the handlers for libnice's log domains before any libnice code runs for this agent,
    // so messages from its construction reach the juice handler.
    juice_standin::route_libnice_logs();
    juice_agent *agent = nullptr;
    try {
        agent = new juice_agent(*config);
    } catch (const juice_standin::ResourceShortage &shortage) {
        log(JUICE_LOG_LEVEL_ERROR, "Agent not created: {}", shortage.reason);
        return nullptr;
    }
    // libnice reads its debug switch from the environment when its first agent is made.
    juice_standin::route_libnice_logs();
    // Runs only once the agent and its loop exist; a server that cannot be used is logged there
    // and does not make creation fail.
    agent->configure(*config);
    return agent;
}

// The agent is closed first so that no new callback starts, then freed only after its loop thread
// has ended; from inside a callback, deletion becomes that thread's final action instead.
void juice_destroy(juice_agent_t *agent) {
    if (agent == nullptr) {
        return;
    }
    if (agent->begin_close()) {
        // A thread cannot join itself: the agent goes once the running callback has returned.
        log(JUICE_LOG_LEVEL_DEBUG, "Agent destroyed from its own callback");
        agent->loop().detach_then([agent] { delete agent; });
        return;
    }
    // Joining before delete ensures that no task or callback still runs on the loop thread while
    // the agent's memory is freed.
    agent->loop().join();
    delete agent;
}

int juice_add_turn_server(juice_agent_t *agent, const juice_turn_server_t *turn_server) {
    if (agent == nullptr || turn_server == nullptr) {
        return JUICE_ERR_INVALID;
    }
    return agent->add_turn_server(*turn_server);
}

int juice_gather_candidates(juice_agent_t *agent) {
    // These wrappers reject only a null agent; the agent's own method checks its other arguments.
    return agent != nullptr ? agent->gather_candidates() : JUICE_ERR_INVALID;
}

int juice_get_local_description(juice_agent_t *agent, char *buffer, size_t size) {
    return agent != nullptr ? agent->get_local_description(buffer, size) : JUICE_ERR_INVALID;
}

int juice_set_remote_description(juice_agent_t *agent, const char *sdp) {
    return agent != nullptr ? agent->set_remote_description(sdp) : JUICE_ERR_INVALID;
}

int juice_set_remote_gathering_done(juice_agent_t *agent) {
    return agent != nullptr ? agent->set_remote_gathering_done() : JUICE_ERR_INVALID;
}

int juice_send(juice_agent_t *agent, const char *data, size_t size) {
    return agent != nullptr ? agent->send(data, size) : JUICE_ERR_INVALID;
}

// A value outside the enum, such as -1 or 6, matches no case and falls through to "unknown".
const char *juice_state_to_string(juice_state_t state) {
    switch (state) {
        case JUICE_STATE_DISCONNECTED:
            return "disconnected";
        case JUICE_STATE_GATHERING:
            return "gathering";
        case JUICE_STATE_CONNECTING:
            return "connecting";
        case JUICE_STATE_CONNECTED:
            return "connected";
        case JUICE_STATE_COMPLETED:
            return "completed";
        case JUICE_STATE_FAILED:
            return "failed";
    }
    return "unknown";
}

int juice_testing_force_relay(juice_agent_t *agent) {
    return agent != nullptr ? agent->force_relay() : JUICE_ERR_INVALID;
}

} // extern "C"
