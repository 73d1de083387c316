/*
 * Builds a heartbeat monitor shaped as the game scene expects: a named timer and label as
 * children, a message bus and a recording gateway as collaborators, and a clock the test sets
 * through an atomic millisecond counter. Tests call enter_game to set the session and add the
 * monitor to the tree. They then drive it with tick, which advances the clock and calls the timer
 * handler directly, and with receive_heartbeat and receive_report, which pass built events to the
 * monitor's network entry point. last_stamp_ms keeps the clock reading of the last tick, so
 * answer_last_heartbeat can echo that stamp after a chosen round trip. Free helpers decode the
 * gateway's recorded bytes to list the heartbeats and disconnection reports sent.
 */
#pragma once

#include "fake_game_message_bus.hpp"
#include "gameplay_fixture.hpp"
#include "received_event.hpp"
#include "recording_gateway.hpp"

#include "multiplayer/events/game_event.h"
#include "multiplayer/events/heartbeat_event.h"
#include "multiplayer/events/heartbeat_player_disconnected.h"
#include "multiplayer/events/incoming_message.h"
#include "network_event_monitors/heartbeat_manager.h"

#include <flatbuffers/flatbuffers.h>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_standin/callable_function.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace heartbeat_test {

// A heartbeat monitor built as the game scene holds it ("HeartbeatTimer", "LatencyLabel"), on a
// clock the test sets, sending into a recording gateway and asking a bus the test answers.
class HeartbeatTest : public test_support::GameplayTest {
public:
    using GameplayTest::LOCAL_PLAYER;
    using GameplayTest::REMOTE_PLAYER;
    static constexpr std::int64_t THIRD_PLAYER = 303;
    // Seconds of the scene timer, equal to the 250 ms that tick() adds by default. Engine frames
    // run the timer but never move clock_ms, so tests that drive the engine must advance the clock
    // themselves.
    static constexpr double TIMER_PERIOD = 0.25;
    static constexpr std::int64_t START_MS = 1'700'000'000'000;

protected:
    // Sessions are online unless enter_game says otherwise. The callable is bound to the listener
    // node added to the root, and each disconnection signal the carrier raises appends its player
    // id to disconnected.
    void SetUp() override {
        GameplayTest::SetUp();
        test_support::register_classes<HeartbeatManager>();
        bus.playing_online = true;
        listener = engine.add_to_root(memnew(godot::Node));
        carrier->connect(GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED,
                         godot::standin::make_function_callable(
                             [this](const godot::Variant **arguments, int count) {
                                 // A signal with other than one argument is recorded as -1, so a
                                 // wrong argument count shows up in the expected list instead of
                                 // being lost.
                                 disconnected.push_back(count == 1 ? static_cast<std::int64_t>(*arguments[0]) : -1);
                                 return godot::Variant();
                             },
                             listener));
    }

    // Not yet in the tree.
    HeartbeatManager *make_manager() {
        // The timer and label take the manager's own name constants because the manager looks its
        // children up by those names. The timer's wait time is set here.
        auto *node = memnew(HeartbeatManager);
        node->set_name(HeartbeatManager::NODE_NAME);
        timer = memnew(godot::Timer);
        timer->set_name(HeartbeatManager::HEARTBEAT_TIMER_NAME);
        timer->set_wait_time(TIMER_PERIOD);
        node->add_child(timer);
        label = memnew(godot::Label);
        label->set_name(HeartbeatManager::LATENCY_LABEL_NAME);
        node->add_child(label);
        node->set_game_message_bus(&bus);
        node->set_network_message_gateway(&gateway);
        // The clock is read through an atomic so an incoming-message thread may call the time
        // source while the main thread ticks.
        node->set_time_source([this] { return clock_ms.load(); });
        return node;
    }

    // The monitor of a game of `players` (the local player first), ready.
    HeartbeatManager *enter_game(const std::vector<std::int64_t> &players) {
        set_session(LOCAL_PLAYER, players, LOCAL_PLAYER);
        // A game of one player counts as offline.
        bus.playing_online = players.size() > 1;
        manager = engine.add_to_root(make_manager());
        // Drops what entering the tree logged, so later checks see only what the test itself
        // caused.
        engine.clear_captures();
        return manager;
    }

    // sender is the peer that delivered the message; stamper is the player whose heartbeat it is,
    // so a stamper of LOCAL_PLAYER makes it an echo of one of ours.
    void receive_heartbeat(std::int64_t sender, std::int64_t stamper, std::int64_t stamp) {
        manager->unsafe_process_network_event(
            test_support::received_event(sender, game_events::HeartbeatEvent(stamper, stamp)));
    }
    void receive_report(std::int64_t sender, std::int64_t player_id) {
        manager->unsafe_process_network_event(
            test_support::received_event(sender, game_events::HeartbeatPlayerDisconnected(player_id)));
    }

    // One tick of the heartbeat timer, `elapsed_ms` after the last.
    void tick(std::int64_t elapsed_ms = 250) {
        // The clock moves before the timeout so each tick stamps a later time: from START_MS, two
        // default ticks stamp START_MS + 250 and START_MS + 500.
        clock_ms += elapsed_ms;
        last_stamp_ms = clock_ms.load();
        manager->on_heartbeat_timer_timeout();
    }
    void ticks(int count) {
        for (int each = 0; each < count; ++each) {
            tick();
        }
    }

    // `sender` echoes the heartbeat of the last tick, `round_trip_ms` after its stamp.
    void answer_last_heartbeat(std::int64_t sender, std::int64_t round_trip_ms) {
        // Sets the clock absolutely. With the last stamp at START_MS + 250 and a round trip of
        // 100, the clock reads START_MS + 350, and the monitor measures 100 ms.
        clock_ms = last_stamp_ms + round_trip_ms;
        receive_heartbeat(sender, LOCAL_PLAYER, last_stamp_ms);
    }

    // EXPECT rather than ASSERT lets the test go on with a default record when the player has
    // none.
    [[nodiscard]] PlayerHeartbeat record(std::int64_t player_id) const {
        const auto found = manager->get_player_heartbeat(player_id);
        EXPECT_TRUE(found.has_value()) << "no record of player " << player_id;
        return found.value_or(PlayerHeartbeat());
    }

    // "LEVEL|message" of every line the monitor logged, in order.
    [[nodiscard]] std::vector<std::string> monitor_lines() const {
        std::vector<std::string> lines;
        for (const auto &entry : engine.log_records()) {
            // Only lines from the monitor's own source file are kept, with level and message
            // joined to match the tests' expected strings.
            if (entry.file == "heartbeat_manager.cpp") {
                lines.push_back(entry.level + "|" + entry.message);
            }
        }
        return lines;
    }

    // Flushes the deferred calls.
    void next_frame() { engine.process_frames(1, 0.01); }

    test_support::FakeGameMessageBus bus;
    test_support::RecordingGateway gateway;
    // Written on the main thread and read by the time source from any thread; last_stamp_ms is
    // only touched on the main thread.
    std::atomic<std::int64_t> clock_ms{START_MS};
    std::int64_t last_stamp_ms = START_MS;
    HeartbeatManager *manager = nullptr;
    godot::Timer *timer = nullptr;
    godot::Label *label = nullptr;
    godot::Node *listener = nullptr;
    // Main thread: every "signal_player_disconnected" raised.
    std::vector<std::int64_t> disconnected;
};

// The fields of a sent heartbeat.
struct SentHeartbeat {
    std::int64_t player_id = 0;
    std::int64_t timestamp_ms = 0;
    // Defaulted equality lets gmock matchers compare sent heartbeats field by field.
    bool operator==(const SentHeartbeat &) const = default;
};

// Gives gtest a readable form for failed matches.
inline void PrintTo(const SentHeartbeat &heartbeat, std::ostream *os) {
    *os << "{player " << heartbeat.player_id << ", stamp " << heartbeat.timestamp_ms << "}";
}

inline std::vector<SentHeartbeat> sent_heartbeats(const test_support::RecordingGateway &gateway) {
    std::vector<SentHeartbeat> heartbeats;
    for (const auto &bytes : gateway.messages()) {
        // Each recorded message is read as a GameMessage root. The union accessor returns null for
        // other kinds, so reports and other messages are skipped.
        const auto *root = flatbuffers::GetRoot<flatice::GameMessage>(bytes.data());
        if (const flatice::Heartbeat *heartbeat = root->message_as_HEARTBEAT()) {
            heartbeats.push_back({heartbeat->player_id(), heartbeat->timestamp_ms()});
        }
    }
    return heartbeats;
}

// The same walk as sent_heartbeats, keeping the player id of each disconnection report in send
// order.
inline std::vector<std::int64_t> sent_reports(const test_support::RecordingGateway &gateway) {
    std::vector<std::int64_t> reports;
    for (const auto &bytes : gateway.messages()) {
        const auto *root = flatbuffers::GetRoot<flatice::GameMessage>(bytes.data());
        if (const auto *report = root->message_as_HEARTBEAT_PLAYER_DISCONNECTED()) {
            reports.push_back(report->player_id());
        }
    }
    return reports;
}

} // namespace heartbeat_test
