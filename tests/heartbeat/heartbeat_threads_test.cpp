// The heartbeat monitor between the main thread and the coordinator's incoming thread: messages
// that arrive while the monitor enters the tree, and echoes that land while ticks count misses.
// Run under ThreadSanitizer too.
#include "heartbeat_fixture.hpp"

#include "bounded_wait.hpp"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

using namespace heartbeat_test;
using namespace std::chrono_literals;

constexpr std::int64_t PEER_STAMP = 7;

TEST_F(HeartbeatTest, MessagesPushedWhileTheMonitorEntersTheTreeAreDroppedOrAnsweredWhole) {
    set_session(LOCAL_PLAYER, {LOCAL_PLAYER, REMOTE_PLAYER, THIRD_PLAYER}, LOCAL_PLAYER);
    manager = make_manager();
    std::atomic<bool> stop{false};
    std::atomic<int> pushed{0};

    // The incoming thread: a peer's own heartbeat, an echo of ours and a report, over and over.
    std::thread incoming([&] {
        while (!stop.load()) {
            receive_heartbeat(REMOTE_PLAYER, REMOTE_PLAYER, PEER_STAMP);
            receive_heartbeat(THIRD_PLAYER, LOCAL_PLAYER, clock_ms.load() - 30);
            receive_report(REMOTE_PLAYER, 999);
            pushed.fetch_add(1);
            std::this_thread::yield();
        }
    });
    ASSERT_TRUE(test_support::wait_until([&] { return pushed.load() >= 5; }, 10s));
    engine.add_to_root(manager);
    for (int each = 0; each < 20; ++each) {
        tick();
    }
    const int pushed_after_ready = pushed.load();
    const bool answered = test_support::wait_until([&] { return pushed.load() >= pushed_after_ready + 5; }, 10s);
    stop = true;
    incoming.join();
    next_frame();

    ASSERT_TRUE(answered);
    // Rate-limited: at least one line, never one per dropped message.
    const std::size_t not_ready_lines =
        engine.count_log_messages("dropped: the heartbeat monitor is not ready", "WARNING");
    EXPECT_GE(not_ready_lines, 1U);
    EXPECT_LT(not_ready_lines, 15U);
    for (const SentHeartbeat &heartbeat : sent_heartbeats(gateway)) {
        if (heartbeat.player_id == REMOTE_PLAYER) {
            EXPECT_EQ(heartbeat.timestamp_ms, PEER_STAMP);
        } else {
            EXPECT_EQ(heartbeat.player_id, LOCAL_PLAYER);
        }
    }
    EXPECT_THAT(sent_heartbeats(gateway), testing::Contains(SentHeartbeat{REMOTE_PLAYER, PEER_STAMP}));
    EXPECT_EQ(record(THIRD_PLAYER).get_latency(), 30);
    // The remote player only ever sent its own heartbeats: reported once, whatever the interleaving.
    const std::vector<std::int64_t> reports = sent_reports(gateway);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), REMOTE_PLAYER), 1);
    EXPECT_EQ(std::count(disconnected.begin(), disconnected.end(), REMOTE_PLAYER), 1);
    EXPECT_THAT(disconnected, testing::Contains(999));
}

} // namespace
