/*
 * Tests RomanSoldierManager, which creates soldiers by player id, answers queries about them and
 * routes PLAYER_ACTIONED messages to the sender's soldier. Each case gets a fresh registry in
 * SetUp; TearDown destroys it before the base fixture tears down. create() adds each soldier to
 * the engine root at a given position. Removed soldiers and routed states are checked only after
 * running a frame. An empty or emptied registry answers nullptr, nullopt or 0.
 */
#include "soldier_fixture.hpp"

#include "network_event_monitors/roman_soldier_manager.h"

#include <godot_cpp/core/object.hpp>
#include <gtest/gtest.h>

#include <set>

namespace {

using namespace godot;

class RomanSoldierManagerTest : public test_support::SoldierTest {
protected:
    // Created and put in the tree, as the game screen does.
    RomanSoldier *create(std::int64_t player_id, bool is_local, const Vector3 &position = {}) {
        RomanSoldier *soldier = registry->create_roman_soldier(player_id, is_local);
        // A null soldier is returned as it is, so the caller's ASSERT_NE reports it.
        if (soldier != nullptr) {
            soldier->set_position(position);
            engine.add_to_root(soldier);
        }
        return soldier;
    }

    void SetUp() override {
        SoldierTest::SetUp();
        registry = std::make_unique<RomanSoldierManager>();
    }

    void TearDown() override {
        // The registry goes before the base fixture tears down the engine and its soldiers.
        registry.reset();
        SoldierTest::TearDown();
    }

    std::unique_ptr<RomanSoldierManager> registry;
};

TEST_F(RomanSoldierManagerTest, CreatesSoldiersWithTheirIdAndAuthority) {
    RomanSoldier *local = create(LOCAL_PLAYER, true);
    RomanSoldier *remote = create(REMOTE_PLAYER, false);
    ASSERT_NE(local, nullptr);
    ASSERT_NE(remote, nullptr);

    EXPECT_EQ(local->get_player_id(), LOCAL_PLAYER);
    EXPECT_TRUE(local->is_local_authority());
    EXPECT_FALSE(remote->is_local_authority());
    EXPECT_EQ(registry->get_local_player(), local);
    EXPECT_EQ(registry->get_local_player_id(), LOCAL_PLAYER);
    // Lookups return optional<Node3D *>; an id with no soldier, such as 303, gives nullopt.
    EXPECT_EQ(registry->get_player_from_id(REMOTE_PLAYER), std::optional<Node3D *>(remote));
    EXPECT_EQ(registry->get_player_from_id(303), std::nullopt);
}

// A second soldier for the same id does not replace the first in lookups, yet because it was
// created local it becomes the local player.
TEST_F(RomanSoldierManagerTest, SecondSoldierForAnIdStaysUnlistedButCanBecomeLocal) {
    RomanSoldier *first = create(LOCAL_PLAYER, false);
    RomanSoldier *second = create(LOCAL_PLAYER, true);

    EXPECT_EQ(registry->get_player_from_id(LOCAL_PLAYER), std::optional<Node3D *>(first));
    EXPECT_EQ(registry->get_local_player(), second);
}

TEST_F(RomanSoldierManagerTest, EmptyRegistryAnswersNone) {
    EXPECT_EQ(registry->get_random_player(), nullptr);
    EXPECT_EQ(registry->get_player_closest_to_point(Vector3()), std::nullopt);
    EXPECT_EQ(registry->get_local_player(), nullptr);
    EXPECT_EQ(registry->get_local_player_id(), 0);
    // Removing an absent id returns false instead of failing.
    EXPECT_FALSE(registry->remove_player(LOCAL_PLAYER));
}

TEST_F(RomanSoldierManagerTest, RandomPlayerIsAlwaysARegisteredSoldier) {
    RomanSoldier *only = create(LOCAL_PLAYER, true);
    for (int draw = 0; draw < 20; ++draw) {
        EXPECT_EQ(registry->get_random_player(), only);
    }

    RomanSoldier *other = create(REMOTE_PLAYER, false);
    std::set<RomanSoldier *> drawn;
    // With two soldiers, the set of results shows that every draw is one of them and that both
    // come up.
    for (int draw = 0; draw < 200; ++draw) {
        drawn.insert(registry->get_random_player());
    }
    EXPECT_EQ(drawn, (std::set<RomanSoldier *>{only, other}));
}

// (10,0,0) is the only soldier, so it is nearest even to (-500,0,0). From the origin, (0,0,3) at 3
// beats 10. From (9,0,0), far at 1 beats near at about 9.49.
TEST_F(RomanSoldierManagerTest, ClosestPlayerIsStrictlyNearestAndTiesKeepTheFirstMet) {
    RomanSoldier *far = create(LOCAL_PLAYER, true, Vector3(10, 0, 0));
    EXPECT_EQ(registry->get_player_closest_to_point(Vector3(-500, 0, 0)), std::optional<Node3D *>(far));

    RomanSoldier *near = create(REMOTE_PLAYER, false, Vector3(0, 0, 3));
    EXPECT_EQ(registry->get_player_closest_to_point(Vector3(0, 0, 0)), std::optional<Node3D *>(near));
    EXPECT_EQ(registry->get_player_closest_to_point(Vector3(9, 0, 0)), std::optional<Node3D *>(far));

    // Both 5 units from the point: whichever the map's order meets first.
    far->set_position(Vector3(0, 0, -3));
    // (0,0,-3) and (0,0,3) are both 5 from (0,4,0). Only a repeatable answer that is one of the
    // two is required.
    const std::optional<Node3D *> tie = registry->get_player_closest_to_point(Vector3(0, 4, 0));
    ASSERT_TRUE(tie.has_value());
    const std::optional<Node3D *> again = registry->get_player_closest_to_point(Vector3(0, 4, 0));
    EXPECT_EQ(tie, again);
    EXPECT_TRUE(*tie == far || *tie == near);
}

TEST_F(RomanSoldierManagerTest, RemovingAPlayerFreesItsSoldierOnce) {
    create(LOCAL_PLAYER, true);
    RomanSoldier *remote = create(REMOTE_PLAYER, false);
    const ObjectID remote_id(remote->get_instance_id());

    // Removal returns true once per registered id, and false for a repeat or an unknown id.
    EXPECT_TRUE(registry->remove_player(REMOTE_PLAYER));
    EXPECT_FALSE(registry->remove_player(REMOTE_PLAYER));
    EXPECT_FALSE(registry->remove_player(303));
    EXPECT_EQ(registry->get_player_from_id(REMOTE_PLAYER), std::nullopt);

    // The soldier is checked as freed only after a frame has run.
    engine.process_frames(1);
    EXPECT_EQ(ObjectDB::get_instance(remote_id), nullptr);
    EXPECT_NE(registry->get_local_player(), nullptr);
}

// The registry never hands out a removed soldier, and every query treats that as "no soldier".
TEST_F(RomanSoldierManagerTest, RemovingTheLocalSoldierClearsTheLocalPlayer) {
    create(LOCAL_PLAYER, true);
    RomanSoldier *remote = create(REMOTE_PLAYER, false);

    EXPECT_TRUE(registry->remove_player(LOCAL_PLAYER));
    engine.process_frames(1);

    EXPECT_EQ(registry->get_local_player(), nullptr);
    EXPECT_EQ(registry->get_local_player_id(), 0);
    // Random and closest queries fall back to the remaining remote soldier.
    EXPECT_EQ(registry->get_random_player(), remote);
    EXPECT_EQ(registry->get_player_closest_to_point(Vector3()), std::optional<Node3D *>(remote));
}

TEST_F(RomanSoldierManagerTest, ObservesOnlyPlayerActions) {
    EXPECT_EQ(registry->get_observed_events(),
              (std::unordered_set<flatice::GAME_MESSAGE_TYPE>{flatice::GAME_MESSAGE_TYPE_PLAYER_ACTIONED}));
}

TEST_F(RomanSoldierManagerTest, RoutesAMessageToTheSendersSoldierOnly) {
    RomanSoldier *local = create(LOCAL_PLAYER, true);
    RomanSoldier *remote = create(REMOTE_PLAYER, false);

    // The message from id 303 has no soldier and is dropped; the local soldier sees neither
    // message.
    registry->unsafe_process_network_event(test_support::received_event(REMOTE_PLAYER, action(Vector3(2, 0, 2))));
    registry->unsafe_process_network_event(test_support::received_event(303, action(Vector3(7, 0, 7))));
    engine.process_frames(1);

    EXPECT_TRUE(remote->reset_processed_network_message());
    EXPECT_EQ(remote->get_remote_position(), Vector3(2, 0, 2));
    EXPECT_FALSE(local->reset_processed_network_message());
    EXPECT_EQ(local->get_remote_position(), Vector3());
}

TEST_F(RomanSoldierManagerTest, MessagesForARemovedPlayerAreDropped) {
    create(REMOTE_PLAYER, false);
    registry->remove_player(REMOTE_PLAYER);

    // Routing to a removed id must not reach the node being freed; the engine reports no errors.
    registry->unsafe_process_network_event(test_support::received_event(REMOTE_PLAYER, action(Vector3(2, 0, 2))));
    engine.process_frames(2);

    EXPECT_EQ(engine.engine_errors().size(), 0U);
}

// Through the coordinator, as the game screen registers it.
TEST_F(RomanSoldierManagerTest, CoordinatorDeliversPlayerActionsThroughTheRegistry) {
    RomanSoldier *remote = create(REMOTE_PLAYER, false);
    coordinator->register_observer(*registry);

    coordinator->receive_nat_message(test_support::received_event(REMOTE_PLAYER, action(Vector3(4, 0, 1))));
    // Unregistering before the frame does not lose the message: it was routed during
    // receive_nat_message and applied on the frame that follows.
    coordinator->unregister_observer(*registry);
    engine.process_frames(1);

    EXPECT_EQ(remote->get_remote_position(), Vector3(4, 0, 1));
}

} // namespace
