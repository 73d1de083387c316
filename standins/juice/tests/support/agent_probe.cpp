/*
 * Wraps one juice agent in thread concurrency mode for tests: every callback records its event
 * under events_mutex_ and wakes events_changed_, and the wait_for_* methods block on that
 * condition variable until a predicate holds or a deadline passes. Test-side calls go through
 * LinkCall, which marks the calling thread and, for set_remote_description() and send(), holds
 * link_mutex_; each callback runs inside a CallbackScope that takes link_mutex_ unless it runs on
 * the marked thread, counting such nested runs and lock timeouts for tests to check.
 * exchange_descriptions() and link() chain these steps and return an empty string on success or
 * the first failure as text.
 */
#include "agent_probe.hpp"

#include <juice/juice_testing.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>

namespace juice_test {
namespace {

// How long a callback waits for the link mutex before it counts a timeout and runs without it.
constexpr std::chrono::seconds link_mutex_patience{20};
// Buffer size given to juice_get_local_description(); the array in on_gathering_done() has one
// more zeroed byte, so the text stays terminated even if all 4096 are used.
constexpr std::size_t description_size = 4096;

// Bounded, so that a deadlock shows as a failure. Polls: ThreadSanitizer does not see the
// pthread_mutex_clocklock() behind std::timed_mutex::try_lock_for().
bool lock_within(std::mutex &mutex, std::chrono::seconds patience) {
    const auto deadline = deadline_in(patience);
    // try_lock() every 200 microseconds until the deadline; true means the caller now holds the
    // mutex, false that it does not.
    while (!mutex.try_lock()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds{200});
    }
    return true;
}

} // namespace

// Marks the calling thread as inside a juice call, holding the link mutex where the game's
// transport holds it.
class AgentProbe::LinkCall {
public:
    // gather() passes false and only marks the thread; the mark lets a callback that juice runs on
    // this same thread see that its caller already holds link_mutex_.
    LinkCall(AgentProbe &probe, bool hold_link_mutex) : probe_(probe), holds_(hold_link_mutex) {
        if (holds_) {
            probe_.link_mutex_.lock();
        }
        const std::lock_guard lock(probe_.caller_mutex_);
        probe_.caller_inside_juice_ = std::this_thread::get_id();
    }
    // Clears the mark before releasing link_mutex_, the reverse of the constructor.
    ~LinkCall() {
        {
            const std::lock_guard lock(probe_.caller_mutex_);
            probe_.caller_inside_juice_.reset();
        }
        if (holds_) {
            probe_.link_mutex_.unlock();
        }
    }
    LinkCall(const LinkCall &) = delete;
    LinkCall &operator=(const LinkCall &) = delete;
    LinkCall(LinkCall &&) = delete;
    LinkCall &operator=(LinkCall &&) = delete;

private:
    AgentProbe &probe_;
    bool holds_;
};

// Held by every callback for its whole run, as the game's transport holds its mutex.
class AgentProbe::CallbackScope {
public:
    explicit CallbackScope(AgentProbe &probe) : probe_(probe) {
        bool inside_caller = false;
        {
            const std::lock_guard lock(probe_.caller_mutex_);
            inside_caller = probe_.caller_inside_juice_ == std::this_thread::get_id();
        }
        // Locking here would deadlock on the caller's own mutex: count it instead.
        locked_ = !inside_caller && lock_within(probe_.link_mutex_, link_mutex_patience);
        // Every callback thread is recorded, and each callback that runs without the lock is
        // counted as nested or timed out.
        const std::lock_guard lock(probe_.events_mutex_);
        probe_.callback_threads_.insert(std::this_thread::get_id());
        if (inside_caller) {
            ++probe_.callbacks_inside_caller_;
        } else if (!locked_) {
            ++probe_.link_mutex_timeouts_;
        }
    }
    // Unlocks only when the constructor took the lock, so nested and timed-out callbacks release
    // nothing.
    ~CallbackScope() {
        if (locked_) {
            probe_.link_mutex_.unlock();
        }
    }
    CallbackScope(const CallbackScope &) = delete;
    CallbackScope &operator=(const CallbackScope &) = delete;
    CallbackScope(CallbackScope &&) = delete;
    CallbackScope &operator=(CallbackScope &&) = delete;

private:
    AgentProbe &probe_;
    bool locked_ = false;
};

// user_ptr is this, so each callback reaches this probe; the destructor's destroy() stops the
// agent before the probe's members go away.
AgentProbe::AgentProbe(ProbeOptions options) : options_(std::move(options)) {
    juice_config_t config{};
    config.concurrency_mode = JUICE_CONCURRENCY_MODE_THREAD;
    config.stun_server_host = options_.stun_server_host;
    config.stun_server_port = options_.stun_server_port;
    config.bind_address = options_.bind_address;
    config.local_port_range_begin = options_.local_port_range_begin;
    config.local_port_range_end = options_.local_port_range_end;
    config.cb_state_changed = &AgentProbe::on_state_changed;
    config.cb_candidate = &AgentProbe::on_candidate;
    config.cb_gathering_done = &AgentProbe::on_gathering_done;
    config.cb_recv = &AgentProbe::on_recv;
    config.user_ptr = this;
    agent_ = juice_create(&config);
    if (agent_ == nullptr) {
        throw std::runtime_error("juice_create failed");
    }
    for (const juice_turn_server_t &server : options_.turn_servers) {
        juice_add_turn_server(agent_, &server);
    }
    if (options_.force_relay) {
        juice_testing_force_relay(agent_);
    }
}

AgentProbe::~AgentProbe() {
    destroy();
}

int AgentProbe::gather() {
    const LinkCall call(*this, false);
    return juice_gather_candidates(agent_);
}

int AgentProbe::set_remote_description(const std::string &sdp) {
    const LinkCall call(*this, true);
    return juice_set_remote_description(agent_, sdp.c_str());
}

int AgentProbe::send(std::string_view datagram) {
    const LinkCall call(*this, true);
    return juice_send(agent_, datagram.data(), datagram.size());
}

void AgentProbe::destroy() {
    // Swapping in nullptr first makes a second destroy() call, as from the destructor after an
    // explicit one, do nothing.
    juice_agent_t *agent = std::exchange(agent_, nullptr);
    // An agent set to destroy itself must not be destroyed twice.
    const bool destroyed_itself =
        options_.destroy_on_gathering_done && agent != nullptr && wait_for_self_destruction(deadline_in(link_timeout));
    // With self-destruction configured but gathering never finished, the wait above lasts the
    // whole link_timeout and the agent is then destroyed here.
    if (agent != nullptr && !destroyed_itself) {
        juice_destroy(agent);
    }
}

// Returns the predicate's value when the wait ends: true if it held by the deadline, false on
// timeout; the predicate overload handles spurious wakeups.
template <typename Predicate> bool AgentProbe::wait_until(Clock::time_point deadline, Predicate predicate) const {
    std::unique_lock lock(events_mutex_);
    return events_changed_.wait_until(lock, deadline, predicate);
}

bool AgentProbe::wait_for_gathering_done(Clock::time_point deadline) {
    return wait_until(deadline, [this] { return gathering_done_; });
}

// Looks through the whole recorded history, so a state seen earlier still counts after later ones.
bool AgentProbe::wait_for_state(juice_state_t state, Clock::time_point deadline) {
    return wait_until(deadline,
                      [this, state] { return std::find(states_.begin(), states_.end(), state) != states_.end(); });
}

bool AgentProbe::wait_for_datagrams(std::size_t count, Clock::time_point deadline) {
    return wait_until(deadline, [this, count] { return datagrams_.size() >= count; });
}

bool AgentProbe::wait_for_self_destruction(Clock::time_point deadline) {
    return wait_until(deadline, [this] { return destroyed_itself_; });
}

// Each accessor copies its field under events_mutex_, giving the test a snapshot while callbacks
// keep appending.
std::string AgentProbe::local_description() const {
    const std::lock_guard lock(events_mutex_);
    return local_description_;
}

int AgentProbe::local_description_result() const {
    const std::lock_guard lock(events_mutex_);
    return local_description_result_;
}

std::vector<juice_state_t> AgentProbe::states() const {
    const std::lock_guard lock(events_mutex_);
    return states_;
}

std::vector<std::string> AgentProbe::candidates() const {
    const std::lock_guard lock(events_mutex_);
    return candidates_;
}

std::vector<std::string> AgentProbe::datagrams() const {
    const std::lock_guard lock(events_mutex_);
    return datagrams_;
}

std::set<std::thread::id> AgentProbe::callback_threads() const {
    const std::lock_guard lock(events_mutex_);
    return callback_threads_;
}

std::size_t AgentProbe::callbacks_inside_caller() const {
    const std::lock_guard lock(events_mutex_);
    return callbacks_inside_caller_;
}

std::size_t AgentProbe::link_mutex_timeouts() const {
    const std::lock_guard lock(events_mutex_);
    return link_mutex_timeouts_;
}

void AgentProbe::on_state_changed(juice_agent_t * /*agent*/, juice_state_t state, void *self) {
    auto &probe = *static_cast<AgentProbe *>(self);
    // The scope comes before events_mutex_, keeping link_mutex_ ahead of events_mutex_ in every
    // callback.
    const CallbackScope scope(probe);
    const std::lock_guard lock(probe.events_mutex_);
    probe.states_.push_back(state);
    probe.events_changed_.notify_all();
}

void AgentProbe::on_candidate(juice_agent_t * /*agent*/, const char *sdp, void *self) {
    auto &probe = *static_cast<AgentProbe *>(self);
    const CallbackScope scope(probe);
    const std::lock_guard lock(probe.events_mutex_);
    probe.candidates_.emplace_back(sdp);
    probe.events_changed_.notify_all();
}

void AgentProbe::on_gathering_done(juice_agent_t *agent, void *self) {
    auto &probe = *static_cast<AgentProbe *>(self);
    {
        const CallbackScope scope(probe);
        // Descriptions are only swapped after both agents finished gathering, so the agent is told
        // at once that no further remote candidates will follow.
        juice_set_remote_gathering_done(agent);
        std::array<char, description_size + 1> description{};
        const int result = juice_get_local_description(agent, description.data(), description_size);
        // With self-destruction configured the agent is destroyed from inside its own callback,
        // after its description was read; agent is not used again below.
        if (probe.options_.destroy_on_gathering_done) {
            juice_destroy(agent);
        }
        const std::lock_guard lock(probe.events_mutex_);
        probe.local_description_result_ = result;
        // The description is kept only on success; otherwise it stays as it was and the stored
        // result code tells why.
        if (result == JUICE_ERR_SUCCESS) {
            probe.local_description_ = description.data();
        }
        probe.gathering_done_ = true;
        probe.events_changed_.notify_all();
    }
    // Runs after the scope has released link_mutex_, so seeing the flag means this callback no
    // longer holds that lock.
    if (probe.options_.destroy_on_gathering_done) {
        // Last touch of the probe: the test may end it as soon as it sees this.
        const std::lock_guard lock(probe.events_mutex_);
        probe.destroyed_itself_ = true;
        probe.events_changed_.notify_all();
    }
}

void AgentProbe::on_recv(juice_agent_t *agent, const char *data, std::size_t size, void *self) {
    auto &probe = *static_cast<AgentProbe *>(self);
    const CallbackScope scope(probe);
    // The echo is sent before the datagram is recorded, from a callback that already holds
    // link_mutex_ and without a LinkCall.
    if (probe.options_.echo_datagrams) {
        juice_send(agent, data, size);
    }
    const std::lock_guard lock(probe.events_mutex_);
    // Built from pointer and size, so embedded NUL bytes are kept.
    probe.datagrams_.emplace_back(data, size);
    probe.events_changed_.notify_all();
}

std::string exchange_descriptions(AgentProbe &first, AgentProbe &second, Clock::time_point deadline) {
    // Both agents start gathering before either wait, so their gathering overlaps; the first
    // failing step ends the exchange with its message.
    if (const int result = first.gather(); result != JUICE_ERR_SUCCESS) {
        return "first agent cannot gather: " + std::to_string(result);
    }
    if (const int result = second.gather(); result != JUICE_ERR_SUCCESS) {
        return "second agent cannot gather: " + std::to_string(result);
    }
    if (!first.wait_for_gathering_done(deadline) || !second.wait_for_gathering_done(deadline)) {
        return "gathering did not finish";
    }
    if (const int result = first.set_remote_description(second.local_description()); result != JUICE_ERR_SUCCESS) {
        return "first agent refused the second's description: " + std::to_string(result);
    }
    if (const int result = second.set_remote_description(first.local_description()); result != JUICE_ERR_SUCCESS) {
        return "second agent refused the first's description: " + std::to_string(result);
    }
    return {};
}

std::string link(AgentProbe &first, AgentProbe &second, Clock::time_point deadline) {
    if (std::string failure = exchange_descriptions(first, second, deadline); !failure.empty()) {
        return failure;
    }
    // Both agents must reach COMPLETED by the same deadline already used for gathering.
    if (!first.wait_for_state(JUICE_STATE_COMPLETED, deadline) ||
        !second.wait_for_state(JUICE_STATE_COMPLETED, deadline)) {
        return "the link did not complete";
    }
    return {};
}

} // namespace juice_test
