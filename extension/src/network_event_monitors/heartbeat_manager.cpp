/*
 * Measures latency to every other player and detects silent ones. Each timer tick broadcasts a
 * heartbeat stamped with the local id and time, updates the ping label and counts missed
 * heartbeats. A peer that receives a heartbeat stamped by its sender echoes it unchanged, and the
 * echo of a local stamp gives the round trip for that sender. Per-player state lives in
 * PlayerHeartbeat records whose fields are atomics, because unsafe_process_network_event updates
 * them as messages arrive. That method ignores messages until _ready has filled the records and
 * set ready_for_messages.
 */
#include "network_event_monitors/heartbeat_manager.h"

#include "autoload/game_session_data.h"
#include "autoload/global_signal_carrier.h"
#include "multiplayer/events/heartbeat_event.h"
#include "multiplayer/events/heartbeat_player_disconnected.h"
#include "network_event_monitors/game_message_bus.h"
#include "util/function_name_resolver.h"
#include "util/gd_util.h"
#include "util/log_rate_limiter.h"

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <chrono>
#include <memory>
#include <utility>

using namespace godot;

namespace {

// Name under which Method is bound and passed to Callables and call_deferred, so all three agree.
template <auto Method> const char *bound_name() {
    return FunctionNameResolver::resolve<HeartbeatManager, Method>();
}

constexpr const char *TIMEOUT_SIGNAL = "timeout";

} // namespace

// Atomics cannot be copied, so each field is loaded and stored on its own; the copy is not one
// snapshot of all four fields.
PlayerHeartbeat::PlayerHeartbeat(const PlayerHeartbeat &other)
    : received_heartbeat(other.received_heartbeat.load()), player_connected(other.player_connected.load()),
      latency(other.latency.load()), missed_heartbeat_count(other.missed_heartbeat_count.load()) {}

PlayerHeartbeat &PlayerHeartbeat::operator=(const PlayerHeartbeat &other) {
    received_heartbeat.store(other.received_heartbeat.load());
    player_connected.store(other.player_connected.load());
    latency.store(other.latency.load());
    missed_heartbeat_count.store(other.missed_heartbeat_count.load());
    return *this;
}

bool PlayerHeartbeat::is_received_heartbeat() const {
    return received_heartbeat.load();
}

// Setters return the record so that calls can be chained, as process_heartbeat_event does.
PlayerHeartbeat *PlayerHeartbeat::set_received_heartbeat(bool received) {
    received_heartbeat.store(received);
    return this;
}

bool PlayerHeartbeat::is_player_connected() const {
    return player_connected.load();
}

PlayerHeartbeat *PlayerHeartbeat::set_player_connected(bool connected) {
    player_connected.store(connected);
    return this;
}

std::int64_t PlayerHeartbeat::get_latency() const {
    return latency.load();
}

PlayerHeartbeat *PlayerHeartbeat::set_latency(std::int64_t latency_ms) {
    latency.store(latency_ms);
    return this;
}

std::uint8_t PlayerHeartbeat::get_missed_heartbeat_count() const {
    return missed_heartbeat_count.load();
}

PlayerHeartbeat *PlayerHeartbeat::set_missed_heartbeat_count(std::uint8_t count) {
    missed_heartbeat_count.store(count);
    return this;
}

std::uint8_t PlayerHeartbeat::increment_missed_heartbeat_count() {
    // fetch_add returns the old value, so adding 1 gives the new count. At 255 the atomic wraps:
    // fetch_add returns 255, and 256 cast to uint8 is 0.
    return static_cast<std::uint8_t>(missed_heartbeat_count.fetch_add(1) + 1U);
}

void HeartbeatManager::_bind_methods() {
    // emit_player_disconnected_signal must be bound because call_deferred reaches it by name.
    ClassDB::bind_method(D_METHOD(bound_name<&HeartbeatManager::on_heartbeat_timer_timeout>()),
                         &HeartbeatManager::on_heartbeat_timer_timeout);
    ClassDB::bind_method(D_METHOD(bound_name<&HeartbeatManager::emit_player_disconnected_signal>()),
                         &HeartbeatManager::emit_player_disconnected_signal);
}

void HeartbeatManager::_ready() {
    heartbeat_timer = GDUtil::find_node<Timer>(this, HEARTBEAT_TIMER_NAME);
    latency_label = GDUtil::find_node<Label>(this, LATENCY_LABEL_NAME);
    if (!GDUtil::is_editor_mode()) {
        game_session_data = GDUtil::find_node<GameSessionData>(this, GameSessionData::NODE_PATH);
        signal_carrier = GDUtil::find_node<GlobalSignalCarrier>(this, GlobalSignalCarrier::NODE_PATH);
        // The bus must be set before _ready; without it no records are made and no heartbeats are
        // sent.
        if (game_message_bus == nullptr) {
            SPDLOG_ERROR("The heartbeat monitor has no game message bus: no heartbeats are sent");
        }
        if (game_message_bus != nullptr && game_message_bus->is_playing_online()) {
            initialise_player_latencies();
            // Set only after the records exist; this release store pairs with the acquire load in
            // unsafe_process_network_event, so a reader that sees true also sees the filled map.
            ready_for_messages.store(true, std::memory_order_release);
            start_heartbeat_timer();
            // The label reads 0 ms until the first tick computes an average.
            update_latency_label(0);
        } else if (latency_label != nullptr) {
            latency_label->set_visible(false);
        }
    }
    // Nothing runs per frame; the timer and incoming messages drive this node.
    set_process(false);
    set_physics_process(false);
    set_process_input(false);
}

HeartbeatManager *HeartbeatManager::set_game_message_bus(GameMessageBus *bus) {
    game_message_bus = bus;
    return this;
}

// Replaces the clock behind now(); an empty source makes now() fall back to the system clock.
HeartbeatManager *HeartbeatManager::set_time_source(TimeSource source) {
    time_source = std::move(source);
    return this;
}

// An id without a record is ignored.
void HeartbeatManager::player_disconnected(std::int64_t player_id) {
    const auto record = player_heartbeats.find(player_id);
    if (record != player_heartbeats.end()) {
        record->second.set_player_connected(false);
    }
}

void HeartbeatManager::emit_player_disconnected_signal(std::int64_t player_id) {
    if (signal_carrier == nullptr) {
        SPDLOG_ERROR("No signal carrier to announce that player {} disconnected", player_id);
        return;
    }
    GDUtil::emit_signal(signal_carrier, GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED, player_id);
}

// The average is taken before check_player_disconnects clears the received flags, so it covers the
// echoes that came in since the last tick.
void HeartbeatManager::on_heartbeat_timer_timeout() {
    broadcast_event(std::make_unique<game_events::HeartbeatEvent>(local_player_id, now()));
    update_latency_label_with_average_ping();
    check_player_disconnects();
}

std::unordered_set<flatice::GAME_MESSAGE_TYPE> HeartbeatManager::get_observed_events() const {
    return {flatice::GAME_MESSAGE_TYPE_HEARTBEAT, flatice::GAME_MESSAGE_TYPE_HEARTBEAT_PLAYER_DISCONNECTED};
}

bool HeartbeatManager::is_serialisation_enabled_for_this_instance() const {
    return false;
}

void HeartbeatManager::unsafe_process_network_event(IncomingMessage &&message) {
    // Drops every message until _ready has published the records.
    if (!ready_for_messages.load(std::memory_order_acquire)) {
        SPDLOG_PEER_WARN("Heartbeat message from player {} dropped: the heartbeat monitor is not ready",
                         message.get_player_id());
        return;
    }
    const flatice::GameMessage *root = message.get_message();
    if (root == nullptr) {
        return;
    }
    // Any other message type is ignored here without a log.
    switch (root->message_type()) {
        case flatice::GAME_MESSAGE_TYPE_HEARTBEAT:
            process_heartbeat_event(message.get_player_id(), root->message_as_HEARTBEAT());
            break;
        case flatice::GAME_MESSAGE_TYPE_HEARTBEAT_PLAYER_DISCONNECTED:
            process_player_disconnected_event(root->message_as_HEARTBEAT_PLAYER_DISCONNECTED());
            break;
        default:
            break;
    }
}

std::int64_t HeartbeatManager::get_current_timestamp() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    // Milliseconds since the epoch, truncated: 1'999'999 ns gives 1 ms.
    return std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count() / 1'000'000;
}

// Yields now minus stamp, or nothing for a stamp in the future or older than MAX_ROUND_TRIP_MS.
// For example, now 1000 and stamp 950 give 50. For now 0 and stamp INT64_MIN, the unsigned
// difference is 2^63, which is over the limit, where a signed subtraction would overflow.
std::optional<std::int64_t> HeartbeatManager::round_trip_ms(std::int64_t now_ms, std::int64_t stamped_ms) {
    if (stamped_ms > now_ms) {
        return std::nullopt;
    }
    // now >= stamped, so the unsigned difference is the exact distance, however far apart.
    const std::uint64_t elapsed = static_cast<std::uint64_t>(now_ms) - static_cast<std::uint64_t>(stamped_ms);
    if (elapsed > static_cast<std::uint64_t>(MAX_ROUND_TRIP_MS)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(elapsed);
}

// Returns a copy made through the field-by-field copy constructor.
std::optional<PlayerHeartbeat> HeartbeatManager::get_player_heartbeat(std::int64_t player_id) const {
    const auto record = player_heartbeats.find(player_id);
    if (record == player_heartbeats.end()) {
        return std::nullopt;
    }
    return record->second;
}

void HeartbeatManager::initialise_player_latencies() {
    if (game_session_data == nullptr) {
        return;
    }
    local_player_id = game_session_data->get_local_player_id();
    // Every player but the local one gets a record; the local id is kept so that echoes of its
    // stamps can be recognised.
    for (const auto &[player_id, player] : game_session_data->get_players()) {
        if (player_id != local_player_id) {
            // try_emplace leaves a record that already exists untouched.
            player_heartbeats.try_emplace(player_id);
        }
    }
}

void HeartbeatManager::start_heartbeat_timer() {
    if (heartbeat_timer == nullptr) {
        return;
    }
    const Callable tick(this, bound_name<&HeartbeatManager::on_heartbeat_timer_timeout>());
    if (GDUtil::connect(heartbeat_timer, TIMEOUT_SIGNAL, tick, 0)) {
        // With -1, Timer::start keeps the timer's configured wait time.
        heartbeat_timer->start(-1);
    }
}

void HeartbeatManager::update_latency_label(std::int64_t ms) {
    if (latency_label == nullptr) {
        return;
    }
    latency_label->set_text("Ping: " + String::num_int64(ms) + " ms");
}

void HeartbeatManager::update_latency_label_with_average_ping() {
    // Latencies are at most MAX_ROUND_TRIP_MS each, so the sum cannot overflow.
    std::int64_t total = 0;
    std::int64_t answering = 0;
    for (const auto &[player_id, record] : player_heartbeats) {
        if (record.is_received_heartbeat() && record.is_player_connected()) {
            total += record.get_latency();
            ++answering;
        }
    }
    // Integer mean over connected players heard since the last tick: latencies of 40 and 61 ms
    // show 50.
    update_latency_label(answering == 0 ? 0 : total / answering);
}

void HeartbeatManager::check_player_disconnects() {
    for (auto &[player_id, record] : player_heartbeats) {
        // A player heard since the last tick only has its flag cleared, ready for the next
        // interval.
        if (record.is_received_heartbeat()) {
            record.set_received_heartbeat(false);
            continue;
        }
        const unsigned missed = record.increment_missed_heartbeat_count();
        if (missed < DISCONNECT_AFTER_MISSED) {
            SPDLOG_WARN("Missed heartbeat from player {}. Missed count: {}", player_id, missed);
        } else if (record.is_player_connected()) {
            SPDLOG_WARN("Player {} has disconnected due to inactivity. Missed count: {}", player_id, missed);
            // The signal is emitted later from the main loop rather than inside this loop over the
            // records.
            call_deferred(bound_name<&HeartbeatManager::emit_player_disconnected_signal>(), player_id);
            record.set_player_connected(false);
            // Peers learn of the disconnect too; their process_player_disconnected_event emits the
            // same signal.
            broadcast_event(std::make_unique<game_events::HeartbeatPlayerDisconnected>(player_id));
        }
    }
}

void HeartbeatManager::process_heartbeat_event(std::int64_t sender_id, const flatice::Heartbeat *heartbeat) {
    if (heartbeat == nullptr) {
        return;
    }
    // The stamper in the payload is compared with the sender id given by the message itself.
    const std::int64_t stamper = heartbeat->player_id();
    const std::int64_t stamped_ms = heartbeat->timestamp_ms();
    // An echo of a local stamp: its round trip is the sender's latency.
    if (stamper == local_player_id) {
        const std::int64_t now_ms = now();
        const auto record = player_heartbeats.find(sender_id);
        // Echoes from a sender without a record are ignored.
        if (record == player_heartbeats.end()) {
            return;
        }
        const std::optional<std::int64_t> latency_ms = round_trip_ms(now_ms, stamped_ms);
        if (!latency_ms) {
            SPDLOG_PEER_WARN("Heartbeat echo from player {} dropped: stamped at {} ms, now is {} ms", sender_id,
                             stamped_ms, now_ms);
            return;
        }
        if (record->second.get_missed_heartbeat_count() != 0) {
            SPDLOG_INFO("Player {} has reconnected", sender_id);
        }
        // A valid echo marks the sender as heard, stores its latency and clears its missed count.
        record->second.set_received_heartbeat(true)->set_latency(*latency_ms)->set_missed_heartbeat_count(0);
    } else if (stamper == sender_id) {
        broadcast_event(std::make_unique<game_events::HeartbeatEvent>(stamper, stamped_ms));
    }
}

void HeartbeatManager::process_player_disconnected_event(const flatice::HeartbeatPlayerDisconnected *report) {
    if (report == nullptr) {
        return;
    }
    const std::int64_t player_id = report->player_id();
    // This peer still hears from whoever said so; its own soldier stays.
    if (player_id == local_player_id) {
        SPDLOG_PEER_WARN("Player {} was reported disconnected by another player, but it is this peer: ignored",
                         player_id);
        return;
    }
    SPDLOG_PEER_WARN("Player {} has disconnected (identified by another player)", player_id);
    // Deferred, so that listeners run on the main loop rather than inside message handling.
    call_deferred(bound_name<&HeartbeatManager::emit_player_disconnected_signal>(), player_id);
}

std::int64_t HeartbeatManager::now() const {
    // An injected time source takes precedence over the system clock.
    return time_source ? time_source() : get_current_timestamp();
}
