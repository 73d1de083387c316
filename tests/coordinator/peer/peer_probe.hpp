#pragma once

#include "multiplayer/events/network_message_observer.h"
#include "multiplayer/events/network_receivable_node.h"
#include "multiplayer/events/network_syncable_node.h"

#include <godot_cpp/classes/node.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class GameSyncCoordinator;

// One-way delays of the gold messages a peer receives, taken on the incoming thread: each
// message's gold id carries the sender's steady-clock time at send_nat_message (CLOCK_MONOTONIC,
// shared by the processes of one machine).
class LatencyRecorder {
public:
    struct Stats {
        std::uint64_t count = 0;
        std::int64_t median_ns = 0;
        std::int64_t p99_ns = 0;
    };

    static std::int64_t now_ns();

    // Incoming thread.
    void record(std::int64_t sent_ns);
    [[nodiscard]] std::uint64_t count() const { return received.load(); }
    [[nodiscard]] std::int64_t last_arrival_ns() const { return last_arrival.load(); }
    [[nodiscard]] Stats stats() const;
    void reset();

private:
    mutable std::mutex mutex;
    std::vector<std::int64_t> delays_ns;
    std::atomic<std::uint64_t> received{0};
    std::atomic<std::int64_t> last_arrival{0};
};

// The scene of a test peer: the observer of score, state and gold messages, and a syncable
// node that streams its own state when asked to. Score and state messages go through the inbox
// and come out as text lines on the main thread; gold messages are only timed.
class CoordinatorPeerProbe : public godot::Node,
                             public NetworkMessageObserver,
                             public NetworkReceivableNode,
                             public NetworkSyncableNode {
    GDCLASS(CoordinatorPeerProbe, godot::Node)

public:
    using LineSink = std::function<void(const std::string &)>;

    void _ready() override;
    void _process(double delta) override;
    void _exit_tree() override;

    void set_line_sink(LineSink sink);
    // Main thread: registers as observer and syncable node.
    void join_coordinator();

    [[nodiscard]] std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const override;
    void unsafe_process_network_event(IncomingMessage &&message) override;
    void process_network_events(double delta) override;

    [[nodiscard]] bool is_serialisation_enabled_for_this_instance() const override;
    // Each state carries the next number of a strictly growing count in its position's x.
    [[nodiscard]] std::unique_ptr<game_events::GameEvent> serialise_state() const override;
    void set_streaming(bool enabled);
    // Received scores and states are still taken from the inbox, but not reported.
    void set_quiet(bool enabled);

    void on_player_disconnected(std::int64_t player_id);

    LatencyRecorder &latencies() { return gold_latencies; }

protected:
    static void _bind_methods();

private:
    void emit_line(const std::string &line) const;

    LineSink line_sink;
    GameSyncCoordinator *coordinator = nullptr;
    bool joined = false;
    bool streaming = false;
    bool quiet = false;
    mutable std::int64_t states_sent = 0;
    LatencyRecorder gold_latencies;
};
