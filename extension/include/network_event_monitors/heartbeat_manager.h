#pragma once

#include "multiplayer/events/incoming_message.h"
#include "multiplayer/events/network_message_observer.h"
#include "multiplayer/events/network_syncable_node.h"

#include <godot_cpp/classes/node.hpp>
#include <schemas/game_message_generated.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace godot {
class Label;
class Timer;
} // namespace godot

class GameMessageBus;
class GameSessionData;
class GlobalSignalCarrier;

// What this peer knows of one remote player's heartbeats. Written by the main thread's tick and
// by echoes on the incoming thread; every field is atomic and any interleaving of the two is
// accepted.
class PlayerHeartbeat {
public:
    PlayerHeartbeat() = default;
    PlayerHeartbeat(const PlayerHeartbeat &other);
    PlayerHeartbeat &operator=(const PlayerHeartbeat &other);
    ~PlayerHeartbeat() = default;

    [[nodiscard]] bool is_received_heartbeat() const;
    PlayerHeartbeat *set_received_heartbeat(bool received);
    [[nodiscard]] bool is_player_connected() const;
    PlayerHeartbeat *set_player_connected(bool connected);
    [[nodiscard]] std::int64_t get_latency() const;
    PlayerHeartbeat *set_latency(std::int64_t latency_ms);
    [[nodiscard]] std::uint8_t get_missed_heartbeat_count() const;
    PlayerHeartbeat *set_missed_heartbeat_count(std::uint8_t count);
    // One atomic step; wraps from 255 to 0.
    std::uint8_t increment_missed_heartbeat_count();

private:
    // An echo came back since the last check.
    std::atomic<bool> received_heartbeat{true};
    std::atomic<bool> player_connected{true};
    // The last round trip, milliseconds.
    std::atomic<std::int64_t> latency{0};
    // Checks in a row without an echo.
    std::atomic<std::uint8_t> missed_heartbeat_count{0};
};

// Child "HeartbeatManager" of the game scene. Online, every tick of its timer sends a heartbeat
// stamped with this peer's clock; peers echo it back and the round trip is shown in its label. A
// player without an echo for four checks in a row is reported disconnected, here through
// "signal_player_disconnected" and to the peers. Peers' heartbeats are echoed, their
// disconnection reports raised as the same signal.
//
// The game screen registers it as an observer before its ready step: until the ready step has
// built the records and published them, received messages are dropped.
//
// A peer cannot make it create anything: the records come from the session's players alone.
class HeartbeatManager : public godot::Node, public NetworkSyncableNode, public NetworkMessageObserver {
    GDCLASS(HeartbeatManager, godot::Node)

public:
    static constexpr const char *NODE_NAME = "HeartbeatManager";
    static constexpr const char *HEARTBEAT_TIMER_NAME = "HeartbeatTimer";
    static constexpr const char *LATENCY_LABEL_NAME = "LatencyLabel";
    // The fourth check in a row without an echo reports the player.
    static constexpr std::uint8_t DISCONNECT_AFTER_MISSED = 4;
    // An echo carries this peer's own stamp. One older than a minute cannot answer a heartbeat
    // of this game's period (four missed ticks report the player long before), and one stamped
    // later than now was not stamped here: both are dropped rather than shown as a latency.
    static constexpr std::int64_t MAX_ROUND_TRIP_MS = 60'000;

    // Milliseconds since the epoch; the default time source.
    using TimeSource = std::function<std::int64_t()>;

    void _ready() override;

    HeartbeatManager *set_game_message_bus(GameMessageBus *bus);
    // Main thread, before the ready step; an empty source means the wall clock.
    HeartbeatManager *set_time_source(TimeSource source);

    // The game screen, once it removed the player's soldier. No record: nothing.
    void player_disconnected(std::int64_t player_id);
    // Reached by deferred calls only.
    void emit_player_disconnected_signal(std::int64_t player_id);
    void on_heartbeat_timer_timeout();

    [[nodiscard]] std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const override;
    [[nodiscard]] bool is_serialisation_enabled_for_this_instance() const override;
    // Acts at once, without an inbox: only atomics, the records, deferred calls and the gateway.
    void unsafe_process_network_event(IncomingMessage &&message) override;

    // The wall clock: milliseconds since the epoch, truncated.
    [[nodiscard]] static std::int64_t get_current_timestamp();
    // now - stamped, or none when the stamp is later than now or more than MAX_ROUND_TRIP_MS
    // before it. Never overflows, whatever the two values.
    [[nodiscard]] static std::optional<std::int64_t> round_trip_ms(std::int64_t now_ms, std::int64_t stamped_ms);

    // A copy of the player's record; none when there is none.
    [[nodiscard]] std::optional<PlayerHeartbeat> get_player_heartbeat(std::int64_t player_id) const;

protected:
    static void _bind_methods();

    void initialise_player_latencies();
    void start_heartbeat_timer();
    void update_latency_label(std::int64_t ms);
    void update_latency_label_with_average_ping();
    void check_player_disconnects();
    void process_heartbeat_event(std::int64_t sender_id, const flatice::Heartbeat *heartbeat);
    void process_player_disconnected_event(const flatice::HeartbeatPlayerDisconnected *report);

private:
    // Built whole in the ready step, before ready_for_messages, and never changed in shape
    // afterwards: both threads only look records up (and the main thread walks them), so the map
    // needs no lock; each record's fields are atomic. (A concurrent hash map would not do: its
    // look-ups may move entries between buckets while the main thread walks it.)
    using Records = std::unordered_map<std::int64_t, PlayerHeartbeat>;

    [[nodiscard]] std::int64_t now() const;

    // Main thread.
    GameMessageBus *game_message_bus = nullptr;
    GlobalSignalCarrier *signal_carrier = nullptr;
    GameSessionData *game_session_data = nullptr;
    godot::Label *latency_label = nullptr;
    godot::Timer *heartbeat_timer = nullptr;
    // One record per remote player.
    Records player_heartbeats;
    // Written before ready_for_messages, read-only afterwards.
    std::int64_t local_player_id = 0;
    TimeSource time_source;
    // Set (release) once the records, the local id and the time source are in place; the
    // incoming thread reads it (acquire) before touching any of them.
    std::atomic<bool> ready_for_messages{false};
};
