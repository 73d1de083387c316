#include "soldier_fixture.hpp"

#include "bounded_wait.hpp"
#include "network_event_monitors/roman_soldier_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using namespace godot;

constexpr std::int64_t FIRST_PLAYER = 1000;
constexpr int PLAYERS = 8;

// The incoming thread routes players' actions while the main thread removes their soldiers and
// the engine frees them: a message reaches a soldier only while it is registered, so no routed
// message touches a freed node.
class RomanSoldierManagerThreadedTest : public test_support::SoldierTest {};

TEST_F(RomanSoldierManagerThreadedTest, RoutingRacesRemovalSafely) {
    RomanSoldierManager registry;
    std::vector<RomanSoldier *> soldiers;
    for (int index = 0; index < PLAYERS; ++index) {
        RomanSoldier *soldier = registry.create_roman_soldier(FIRST_PLAYER + index, index == 0);
        ASSERT_NE(soldier, nullptr);
        engine.add_to_root(soldier);
        soldiers.push_back(soldier);
    }
    // Built on the main thread: the worker only copies and routes.
    std::vector<IncomingMessage> messages;
    for (int index = 0; index < PLAYERS; ++index) {
        messages.push_back(
            test_support::received_event(FIRST_PLAYER + index, action(Vector3(static_cast<float>(index), 0, 1))));
    }

    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> routed{0};
    std::thread incoming([&] {
        for (std::uint64_t round = 0; !stop.load() && round < 2'000'000; ++round) {
            registry.unsafe_process_network_event(IncomingMessage(messages[round % PLAYERS]));
            routed.fetch_add(1);
        }
    });

    // The main thread removes every remote soldier in turn, running frames that drain the inboxes
    // and free the removed soldiers, while the messages keep coming.
    for (int index = PLAYERS - 1; index > 0; --index) {
        const std::uint64_t before = routed.load();
        ASSERT_TRUE(test_support::wait_until([&] { return routed.load() > before + 50; }, std::chrono::seconds(10)));
        EXPECT_TRUE(registry.remove_player(FIRST_PLAYER + index));
        engine.process_frames(1);
        EXPECT_EQ(registry.get_player_from_id(FIRST_PLAYER + index), std::nullopt);
    }
    const std::uint64_t before = routed.load();
    ASSERT_TRUE(test_support::wait_until([&] { return routed.load() > before + 50; }, std::chrono::seconds(10)));
    stop.store(true);
    incoming.join();
    engine.process_frames(1);

    EXPECT_EQ(registry.get_local_player(), soldiers[0]);
    EXPECT_EQ(soldiers[0]->get_remote_position(), Vector3(0, 0, 1));
}

} // namespace
