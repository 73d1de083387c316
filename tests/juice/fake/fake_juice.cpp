/*
 * Replaces the juice C functions with fakes that record what each agent is given and answer as the
 * current Script says. juice_create adds an owned handle, an AgentRecord and a send result, and
 * records and send_results stay index for index in step. Every access goes through fake_mutex, and
 * tests read copies of the records through agents and agent. The fire_* functions and
 * juice_destroy's hook copy what they need under the lock, then call out after releasing it, so
 * callbacks may call back into the fake. Tests call reset between cases to forget every agent.
 */
#include "fake_juice.hpp"

#include <algorithm>
#include <cstring>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <utility>

// The handle type is opaque to its users; the fake only needs distinct addresses.
struct juice_agent {
    int unused = 0;
};

namespace fake_juice {
namespace {

// Guards every variable below it. It is not recursive, which is why callbacks are never run while
// it is held.
std::mutex fake_mutex;
Script script;
// A deque of unique_ptr keeps each handle's address stable for as long as the records point at it,
// until reset.
std::deque<std::unique_ptr<juice_agent>> handles;
std::vector<AgentRecord> records;
// Holds one entry per record at the same index; juice_send answers with it.
std::vector<int> send_results;
// Never added to records, so index_of returns records.size() for it.
juice_agent unknown;
// Stays -1 until juice_set_log_level is called; reset restores it.
int current_log_level = -1;
juice_log_cb_t current_log_handler = nullptr;

// With fake_mutex held.
std::size_t index_of(const juice_agent_t *agent) {
    // This is a linear search that returns records.size() when the agent is not found. Callers
    // that index with .at() therefore throw std::out_of_range for an unknown handle.
    for (std::size_t index = 0; index < records.size(); ++index) {
        if (records[index].handle == agent) {
            return index;
        }
    }
    return records.size();
}

juice_config_t config_of(juice_agent_t *agent) {
    const std::lock_guard lock(fake_mutex);
    const std::size_t index = index_of(agent);
    // An unknown handle yields a value-initialized configuration.
    return index < records.size() ? records[index].config : juice_config_t{};
}

} // namespace

void reset() {
    const std::lock_guard lock(fake_mutex);
    // Destroyed agents' records and handles go too, so a handle from an earlier test is unknown
    // afterwards.
    script = Script{};
    records.clear();
    handles.clear();
    send_results.clear();
    current_log_level = -1;
    current_log_handler = nullptr;
}

void set_script(Script new_script) {
    const std::lock_guard lock(fake_mutex);
    script = std::move(new_script);
}

void set_send_result(juice_agent_t *agent, int result) {
    const std::lock_guard lock(fake_mutex);
    // Throws std::out_of_range for a handle that no record has.
    send_results.at(index_of(agent)) = result;
}

std::vector<AgentRecord> agents() {
    const std::lock_guard lock(fake_mutex);
    // Returns a copy, so the test reads it without holding the lock while agents keep changing.
    return records;
}

AgentRecord agent(std::size_t index) {
    const std::lock_guard lock(fake_mutex);
    return records.at(index);
}

int log_level() {
    const std::lock_guard lock(fake_mutex);
    return current_log_level;
}

juice_log_cb_t log_handler() {
    const std::lock_guard lock(fake_mutex);
    return current_log_handler;
}

void fire_state_changed(juice_agent_t *agent, juice_state_t state) {
    // The configuration is copied under the lock and the callback runs after the lock is released,
    // so the callback may call juice functions of the fake without blocking on fake_mutex.
    const juice_config_t config = config_of(agent);
    config.cb_state_changed(agent, state, config.user_ptr);
}

void fire_candidate(juice_agent_t *agent, const char *sdp) {
    const juice_config_t config = config_of(agent);
    config.cb_candidate(agent, sdp, config.user_ptr);
}

void fire_gathering_done(juice_agent_t *agent) {
    const juice_config_t config = config_of(agent);
    config.cb_gathering_done(agent, config.user_ptr);
}

void fire_recv(juice_agent_t *agent, const std::string &datagram) {
    const juice_config_t config = config_of(agent);
    config.cb_recv(agent, datagram.data(), datagram.size(), config.user_ptr);
}

juice_agent_t *unknown_agent() {
    return &unknown;
}

} // namespace fake_juice

using namespace fake_juice;

extern "C" {

juice_agent_t *juice_create(const juice_config_t *config) {
    const std::lock_guard lock(fake_mutex);
    // A failed create adds no record, so record indexes count only the agents that were created.
    if (script.create_fails) {
        return nullptr;
    }
    handles.push_back(std::make_unique<juice_agent>());
    AgentRecord record;
    record.handle = handles.back().get();
    record.config = *config;
    record.stun_server_host_given = config->stun_server_host != nullptr;
    // Keeping the flag apart from the text tells a null host from an empty one.
    record.stun_server_host = record.stun_server_host_given ? config->stun_server_host : "";
    // The configuration's texts belong to the caller: keep only the copy above.
    record.config.stun_server_host = nullptr;
    records.push_back(std::move(record));
    // New agents send successfully until set_send_result says otherwise.
    send_results.push_back(JUICE_ERR_SUCCESS);
    return handles.back().get();
}

void juice_destroy(juice_agent_t *agent) {
    // The hook is copied under the lock and called after it is released, so it can call back into
    // the fake, for instance to read agents().
    std::function<void(juice_agent_t *)> on_destroy;
    {
        const std::lock_guard lock(fake_mutex);
        // The record is kept and only marked, so indexes and the handle stay valid after
        // destruction.
        records.at(index_of(agent)).destroyed = true;
        on_destroy = script.on_destroy;
    }
    if (on_destroy) {
        on_destroy(agent);
    }
}

int juice_add_turn_server(juice_agent_t *agent, const juice_turn_server_t *turn_server) {
    const std::lock_guard lock(fake_mutex);
    records.at(index_of(agent))
        .turn_servers.push_back({turn_server->host, turn_server->username, turn_server->password, turn_server->port});
    return JUICE_ERR_SUCCESS;
}

int juice_gather_candidates(juice_agent_t *agent) {
    const std::lock_guard lock(fake_mutex);
    records.at(index_of(agent)).gathering_started = true;
    // gathering_started is set even when the script makes the call fail.
    return script.gather_result;
}

int juice_get_local_description(juice_agent_t *agent, char *buffer, size_t size) {
    const std::lock_guard lock(fake_mutex);
    // The buffer size is recorded before the scripted failure is returned, so tests see it either
    // way.
    records.at(index_of(agent)).local_description_buffer_size = size;
    if (script.local_description_result != JUICE_ERR_SUCCESS) {
        return script.local_description_result;
    }
    // Like the library for a text that just fits: no room is left for the terminating zero.
    const std::size_t length = std::min(script.local_description.size(), size);
    std::memcpy(buffer, script.local_description.data(), length);
    if (length < size) {
        buffer[length] = '\0';
    }
    return JUICE_ERR_SUCCESS;
}

int juice_set_remote_description(juice_agent_t *agent, const char *sdp) {
    const std::lock_guard lock(fake_mutex);
    // A null description is recorded as an empty string, and the description is recorded even when
    // the scripted result is a failure.
    records.at(index_of(agent)).remote_descriptions.emplace_back(sdp != nullptr ? sdp : "");
    return script.set_remote_description_result;
}

int juice_set_remote_gathering_done(juice_agent_t *agent) {
    const std::lock_guard lock(fake_mutex);
    const std::size_t index = index_of(agent);
    // An unknown handle is ignored here rather than throwing.
    if (index < records.size()) {
        records[index].remote_gathering_done = true;
    }
    return JUICE_ERR_SUCCESS;
}

int juice_send(juice_agent_t *agent, const char *data, size_t size) {
    const std::lock_guard lock(fake_mutex);
    const std::size_t index = index_of(agent);
    // The result is checked before recording, so failed sends never appear in sent.
    if (send_results.at(index) != JUICE_ERR_SUCCESS) {
        return send_results[index];
    }
    // Built from the pointer and the size, so zero bytes inside the datagram are kept.
    records[index].sent.emplace_back(data, size);
    return JUICE_ERR_SUCCESS;
}

const char *juice_state_to_string(juice_state_t state) {
    static const char *const names[] = {"disconnected", "gathering", "connecting", "connected", "completed", "failed"};
    const auto index = static_cast<std::size_t>(state);
    // The names are indexed by the state's integer value. A negative value, converted to size_t,
    // becomes huge and also yields "unknown".
    return index < std::size(names) ? names[index] : "unknown";
}

void juice_set_log_level(juice_log_level_t level) {
    const std::lock_guard lock(fake_mutex);
    current_log_level = level;
}

void juice_set_log_handler(juice_log_cb_t cb) {
    const std::lock_guard lock(fake_mutex);
    current_log_handler = cb;
}

} // extern "C"
