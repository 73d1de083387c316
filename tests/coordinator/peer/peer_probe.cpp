/*
 * Implements the test peer's probe node and the gold latency recorder it feeds. Once _ready has
 * looked up the coordinator and hooked the carrier's disconnect signal, join_coordinator registers
 * the probe both as syncable node and as observer, and _exit_tree undoes both. Gold messages are
 * timed into the LatencyRecorder on the thread that hands them over, while score and state
 * messages are queued in the inbox and drained each process frame into text lines for the sink
 * given by set_line_sink. While streaming is on, every serialised state carries the next value of
 * a counter that grows by one.
 */
#include "peer_probe.hpp"

#include "autoload/game_sync_coordinator.h"
#include "autoload/global_signal_carrier.h"
#include "multiplayer/events/player_actioned_event.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"

#include <godot_cpp/core/class_db.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

using namespace godot;

namespace {

// The other peer's state counter travels as a float. A value that is no whole number within the
// range a float holds exactly comes from a corrupted or foreign datagram: converting it to an
// integer would be undefined, so it is reported as such.
std::string state_count_text(float carried) {
    constexpr float EXACT_LIMIT = 16777216.0F; // 2^24
    // For example 3.0 gives "3", while 2.5, infinity, NaN or 2^25 give INVALID; the range check
    // comes before the cast, so the conversion only sees values an int64 holds.
    if (!std::isfinite(carried) || std::fabs(carried) > EXACT_LIMIT || carried != std::trunc(carried)) {
        return "INVALID";
    }
    return std::to_string(static_cast<std::int64_t>(carried));
}

} // namespace

// Steady clock, so wall-clock changes don't shift the delays; the difference in record only means
// something when the sender stamped its gold id with the same clock.
std::int64_t LatencyRecorder::now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void LatencyRecorder::record(std::int64_t sent_ns) {
    // The arrival time is read before the lock is taken, so waiting for the mutex does not inflate
    // the measured delay.
    const std::int64_t arrival = now_ns();
    {
        const std::lock_guard lock(mutex);
        delays_ns.push_back(arrival - sent_ns);
    }
    // The count grows only after the delay was stored under the lock, so a reader that sees
    // count() reach n finds at least n delays in stats(), barring a reset in between.
    last_arrival.store(arrival);
    received.fetch_add(1);
}

LatencyRecorder::Stats LatencyRecorder::stats() const {
    // Copies the delays under the lock and sorts the copy outside it, so record on the incoming
    // thread is held up only for the copy.
    std::vector<std::int64_t> sorted;
    {
        const std::lock_guard lock(mutex);
        sorted = delays_ns;
    }
    Stats result{sorted.size(), 0, 0};
    if (sorted.empty()) {
        return result;
    }
    std::sort(sorted.begin(), sorted.end());
    // The element at size/2, the upper of the two middle ones for an even size: with 10 delays,
    // index 5.
    result.median_ns = sorted[sorted.size() / 2];
    // Index size*99/100, clamped to the last element: 10 delays give min(9, 9) = 9, 200 give 198,
    // and a single delay gives index 0 for both figures.
    result.p99_ns = sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
    return result;
}

// Empties the delays and zeroes the count and last arrival, so the next stats cover only what
// arrives afterwards.
void LatencyRecorder::reset() {
    const std::lock_guard lock(mutex);
    delays_ns.clear();
    received.store(0);
    last_arrival.store(0);
}

// Binds on_player_disconnected under the name the resolver derives, the same name the Callable in
// _ready uses to reach it.
void CoordinatorPeerProbe::_bind_methods() {
    ClassDB::bind_method(
        D_METHOD(FunctionNameResolver::resolve<CoordinatorPeerProbe, &CoordinatorPeerProbe::on_player_disconnected>(),
                 "player_id"),
        &CoordinatorPeerProbe::on_player_disconnected);
}

void CoordinatorPeerProbe::_ready() {
    // The coordinator may be missing; join_coordinator and _exit_tree then do nothing.
    coordinator = get_node<GameSyncCoordinator>(GameSyncCoordinator::NODE_PATH);
    auto *carrier = get_node<GlobalSignalCarrier>(GlobalSignalCarrier::NODE_PATH);
    if (carrier != nullptr) {
        GDUtil::connect(
            carrier, GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED,
            Callable(
                this,
                FunctionNameResolver::resolve<CoordinatorPeerProbe, &CoordinatorPeerProbe::on_player_disconnected>()),
            0);
    }
    // Process frames drive the inbox drain in _process; physics frames are not needed.
    set_process(true);
    set_physics_process(false);
}

void CoordinatorPeerProbe::_process(double delta) {
    process_network_events(delta);
}

void CoordinatorPeerProbe::_exit_tree() {
    // The observer is freed with the scene: no delivery may reach it afterwards.
    if (joined && coordinator != nullptr) {
        // Undoes join_coordinator's two registrations, observer first, then syncable node.
        coordinator->unregister_observer(this)->unregister_sync(this);
    }
    joined = false;
}

void CoordinatorPeerProbe::set_line_sink(LineSink sink) {
    line_sink = std::move(sink);
}

void CoordinatorPeerProbe::join_coordinator() {
    // The joined flag keeps a second call from registering the probe twice and tells _exit_tree
    // whether there is anything to undo.
    if (coordinator != nullptr && !joined) {
        coordinator->register_sync(this)->register_observer(this);
        joined = true;
    }
}

std::unordered_set<flatice::GAME_MESSAGE_TYPE> CoordinatorPeerProbe::get_observed_events() const {
    // Gold is listed so its messages reach unsafe_process_network_event, which times them instead
    // of queuing them.
    return {flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED, flatice::GAME_MESSAGE_TYPE_PLAYER_ACTIONED,
            flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED};
}

// Called on the incoming thread. Gold messages are recorded here at once, so the measured delay
// excludes any wait for the main thread's frame; every other kind is queued for the main thread.
void CoordinatorPeerProbe::unsafe_process_network_event(IncomingMessage &&message) {
    const flatice::GameMessage *root = message.get_message();
    if (root->message_type() == flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED) {
        // The gold id is taken as the sender's send time in nanoseconds.
        gold_latencies.record(root->message_as_GOLD_COLLECTED()->gold_id());
        return;
    }
    queue_networking_event(std::move(message));
}

void CoordinatorPeerProbe::process_network_events(double) {
    // In quiet mode the loop still pops every queued message, so the inbox empties without
    // producing lines.
    while (pop_network_event()) {
        if (quiet) {
            continue;
        }
        const IncomingMessage &message = get_next_network_event();
        const flatice::GameMessage *root = message.get_message();
        // Lines read as RECEIVED <sender> SCORE <n> or RECEIVED <sender> STATE <count>, with
        // INVALID standing for a count that is no exact whole number.
        const std::string sender = std::to_string(message.get_player_id());
        if (root->message_type() == flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED) {
            const std::int32_t score = root->message_as_GAME_SCORE_UPDATED()->score();
            emit_line("RECEIVED " + sender + " SCORE " + std::to_string(score));
        } else if (root->message_type() == flatice::GAME_MESSAGE_TYPE_PLAYER_ACTIONED) {
            // The state count sits in the position's x, where serialise_state writes it.
            const float count = root->message_as_PLAYER_ACTIONED()->position().x();
            emit_line("RECEIVED " + sender + " STATE " + state_count_text(count));
        }
    }
}

bool CoordinatorPeerProbe::is_serialisation_enabled_for_this_instance() const {
    return streaming;
}

std::unique_ptr<game_events::GameEvent> CoordinatorPeerProbe::serialise_state() const {
    auto actioned = std::make_unique<game_events::PlayerActionedEvent>();
    // Pre-increment: the first state sent carries 1, the next 2, and so on; states_sent is mutable
    // because this override is const.
    actioned->set_position(Vector3(static_cast<float>(++states_sent), 0.0F, 0.0F));
    return actioned;
}

void CoordinatorPeerProbe::set_streaming(bool enabled) {
    streaming = enabled;
}

void CoordinatorPeerProbe::set_quiet(bool enabled) {
    quiet = enabled;
}

// Reached through the carrier's disconnect signal connected in _ready.
void CoordinatorPeerProbe::on_player_disconnected(std::int64_t player_id) {
    emit_line("DISCONNECTED " + std::to_string(player_id));
}

void CoordinatorPeerProbe::emit_line(const std::string &line) const {
    // Without a sink, lines are dropped.
    if (line_sink) {
        line_sink(line);
    }
}
