/*
 * Exercises the enemy monitor's inbox from two threads. A second thread stands in for the incoming
 * network thread and queues forty snapshot-and-death pairs through unsafe_process_network_event,
 * while the main thread processes frames until every enemy is dead or thirty seconds pass. The
 * first snapshot is delivered on the main thread, so all forty enemies exist before the threads
 * overlap.
 */
#include "bounded_wait.hpp"
#include "enemy_fixture.hpp"

#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace godot;
using namespace enemies_test;

constexpr int64_t ENEMIES = 40;

// The incoming thread fills the monitor's inbox while the main thread runs frames: every
// message is applied, in order, on the main thread.
TEST_F(EnemyManagerTest, MessagesQueuedFromTheIncomingThreadAreAppliedOnTheMainThread) {
    add_non_owner_manager();
    std::vector<flatice::EnemyLocation> everyone;
    for (int64_t id = 1; id <= ENEMIES; ++id) {
        everyone.push_back(record(id, Vector3(static_cast<float>(id), 0, 0)));
    }
    deliver_snapshot(everyone);
    ASSERT_EQ(enemy_count(), ENEMIES);

    // Each round resends the full snapshot before killing the next id, so enemies that are already
    // dead keep being listed as alive.
    std::jthread incoming([this, &everyone] {
        for (int64_t id = 1; id <= ENEMIES; ++id) {
            manager->unsafe_process_network_event(received(REMOTE_PLAYER, snapshot_bytes(everyone)));
            manager->unsafe_process_network_event(received(REMOTE_PLAYER, death_bytes(id)));
        }
    });
    const auto all_dead = [this] {
        for (int32_t index = 0; index < enemy_count(); ++index) {
            if (child(index)->is_alive()) {
                return false;
            }
        }
        return true;
    };
    const auto deadline = test_support::deadline_in(std::chrono::seconds(30));
    // The deadline ends the loop if the deaths never all land. The thread is then joined, and one
    // more frame drains whatever it queued last.
    while (!all_dead() && test_support::Clock::now() < deadline) {
        engine.process_frames(1, FRAME);
    }
    incoming.join();
    engine.process_frames(1, FRAME);

    EXPECT_TRUE(all_dead());
    EXPECT_EQ(enemy_count(), ENEMIES) << "the snapshots made no enemy twice";
    EXPECT_FALSE(manager->pop_network_event()) << "the inbox is drained";
}

} // namespace
