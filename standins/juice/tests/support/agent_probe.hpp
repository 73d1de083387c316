#pragma once

#include "link_timeout.hpp"

#include <juice/juice.h>

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace juice_test {

struct ProbeOptions {
    std::vector<juice_turn_server_t> turn_servers;
    const char *stun_server_host = nullptr;
    uint16_t stun_server_port = 0;
    const char *bind_address = nullptr;
    uint16_t local_port_range_begin = 0;
    uint16_t local_port_range_end = 0;
    bool force_relay = false;
    bool echo_datagrams = false;            // send every datagram back from the receive callback
    bool destroy_on_gathering_done = false; // the gathering callback destroys its own agent
};

// One juice agent driven the way the game's transport drives it: every callback takes the link
// mutex, which the caller also holds around juice_set_remote_description() and juice_send(); the
// gathering callback declares the remote gathering done and reads the local description. It
// records what the callbacks report and on which thread, and any callback that ran on the thread
// of a caller inside a juice call or could not take the link mutex.
class AgentProbe {
public:
    explicit AgentProbe(ProbeOptions options = {});
    ~AgentProbe();

    AgentProbe(const AgentProbe &) = delete;
    AgentProbe &operator=(const AgentProbe &) = delete;
    AgentProbe(AgentProbe &&) = delete;
    AgentProbe &operator=(AgentProbe &&) = delete;

    juice_agent_t *agent() const { return agent_; }

    int gather();
    int set_remote_description(const std::string &sdp);
    int send(std::string_view datagram);
    void destroy();

    bool wait_for_gathering_done(Clock::time_point deadline);
    bool wait_for_state(juice_state_t state, Clock::time_point deadline);
    bool wait_for_datagrams(std::size_t count, Clock::time_point deadline);
    // Waits until the gathering callback has returned after destroying its own agent.
    bool wait_for_self_destruction(Clock::time_point deadline);

    std::string local_description() const; // as read in the gathering callback
    int local_description_result() const;
    std::vector<juice_state_t> states() const;
    std::vector<std::string> candidates() const;
    std::vector<std::string> datagrams() const;
    std::set<std::thread::id> callback_threads() const;
    std::size_t callbacks_inside_caller() const;
    std::size_t link_mutex_timeouts() const;

private:
    class LinkCall;
    class CallbackScope;

    static void on_state_changed(juice_agent_t *agent, juice_state_t state, void *self);
    static void on_candidate(juice_agent_t *agent, const char *sdp, void *self);
    static void on_gathering_done(juice_agent_t *agent, void *self);
    static void on_recv(juice_agent_t *agent, const char *data, std::size_t size, void *self);

    template <typename Predicate> bool wait_until(Clock::time_point deadline, Predicate predicate) const;

    const ProbeOptions options_;
    juice_agent_t *agent_ = nullptr;

    // Stands for the game transport's one mutex.
    std::mutex link_mutex_;
    std::mutex caller_mutex_;
    std::optional<std::thread::id> caller_inside_juice_;

    mutable std::mutex events_mutex_;
    mutable std::condition_variable events_changed_;
    bool gathering_done_ = false;
    bool destroyed_itself_ = false;
    int local_description_result_ = JUICE_ERR_FAILED;
    std::string local_description_;
    std::vector<juice_state_t> states_;
    std::vector<std::string> candidates_;
    std::vector<std::string> datagrams_;
    std::set<std::thread::id> callback_threads_;
    std::size_t callbacks_inside_caller_ = 0;
    std::size_t link_mutex_timeouts_ = 0;
};

// Gathers on both agents and gives each the other's description, as the sync server relays them.
// Empty on success, otherwise what went wrong.
std::string exchange_descriptions(AgentProbe &first, AgentProbe &second, Clock::time_point deadline);

// Additionally waits until both agents report the link completed.
std::string link(AgentProbe &first, AgentProbe &second, Clock::time_point deadline);

} // namespace juice_test
