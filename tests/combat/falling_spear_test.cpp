/*
 * Tests a falling spear in the combat world: its scene setup, how it tracks its target enemy's
 * critical hit area while falling, which contacts kill, when it stops being dangerous, and when it
 * is freed. Spears come from add_spear, which sets the target and id before the spear enters the
 * tree. Some tests call on_collision directly to stage a contact. Others let the physics world run
 * the whole fall onto the enemy and the ground. Freeing is checked through an ObjectID with
 * is_freed, because the spear pointer cannot be used once the spear is gone.
 */
#include "combat_fixture.hpp"

#include <godot_cpp/classes/timer.hpp>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "assets/combat/falling_spear.h"

namespace {

using namespace godot;
using combat_test::CombatTest;

constexpr double DESTROY_DELAY = 3.0; // the spear scene's "DestroyTimer"

class FallingSpearTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        test_support::register_classes<FallingSpear>();
    }

    FallingSpear *add_spear(Enemy *target, const Vector3 &position, std::int64_t spear_id = 40) {
        FallingSpear *spear = instance<FallingSpear>(FallingSpear::SCENE_PATH);
        if (spear == nullptr) {
            return nullptr;
        }
        // Target and id are set before add_to_root, so both are in place when the spear becomes
        // ready. The id also becomes the node name, as the first test checks.
        spear->set_target_enemy(target);
        spear->set_spear_id(spear_id);
        engine.add_to_root(spear);
        spear->set_global_position(position);
        return spear;
    }
};

TEST_F(FallingSpearTest, TheSpearSceneReportsContactsAndHasItsDestroyTimer) {
    FallingSpear *spear = add_spear(nullptr, Vector3(0.0F, 20.0F, 0.0F), 40);
    ASSERT_NE(spear, nullptr);

    EXPECT_EQ(std::string(String(spear->get_name()).utf8().get_data()), "40");
    EXPECT_TRUE(spear->is_contact_monitor_enabled());
    EXPECT_GT(spear->get_max_contacts_reported(), 0);
    EXPECT_EQ(spear->get_collision_layer(), 16U);
    EXPECT_EQ(spear->get_collision_mask(), 5U);
    auto *timer = Object::cast_to<Timer>(spear->get_node_or_null(FallingSpear::DESTROY_TIMER_NAME));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->get_wait_time(), DESTROY_DELAY);
    EXPECT_TRUE(timer->is_stopped());
    // A new spear starts out falling and works in physics processing only.
    EXPECT_TRUE(spear->is_falling());
    EXPECT_FALSE(spear->is_processing());
    EXPECT_TRUE(spear->is_physics_processing());
}

TEST_F(FallingSpearTest, WhileFallingItFollowsTheCriticalHitAreaSideways) {
    Enemy *enemy = add_enemy(5, Vector3(3.0F, 0.0F, -2.0F));
    ASSERT_NE(enemy, nullptr);
    // The critical hit area sits at (1, 2.4, 0) relative to the enemy at (3, 0, -2), which puts it
    // at x 4, z -2.
    enemy->get_node<Node3D>(Enemy::CRITICAL_HIT_AREA_NAME)->set_position(Vector3(1.0F, 2.4F, 0.0F));
    FallingSpear *spear = add_spear(enemy, Vector3(0.0F, 20.0F, 0.0F));
    ASSERT_NE(spear, nullptr);

    engine.physics_ticks(1);
    Vector3 position = spear->get_global_position();
    EXPECT_EQ(position.x, 4.0F);
    EXPECT_EQ(position.z, -2.0F);

    enemy->set_global_position(Vector3(-5.0F, 0.0F, 6.0F));
    engine.physics_ticks(1);
    position = spear->get_global_position();
    // After the enemy moves to (-5, 0, 6), the area is at x -4, z 6, and the spear follows within
    // one tick.
    EXPECT_EQ(position.x, -4.0F);
    EXPECT_EQ(position.z, 6.0F);
    EXPECT_LT(position.y, 20.0F) << "gravity moves it down";

    // On the ground it follows no more.
    add_ground();
    spear->on_collision(ground);
    enemy->set_global_position(Vector3(9.0F, 0.0F, 9.0F));
    engine.physics_ticks(1);
    // x stays at -4 even though the enemy moved to (9, 0, 9).
    EXPECT_EQ(spear->get_global_position().x, -4.0F);
}

TEST_F(FallingSpearTest, ASpearWithoutATargetFallsStraight) {
    FallingSpear *spear = add_spear(nullptr, Vector3(1.0F, 20.0F, 2.0F));
    ASSERT_NE(spear, nullptr);

    // Five ticks of gravity change only y.
    engine.physics_ticks(5);

    EXPECT_EQ(spear->get_global_position().x, 1.0F);
    EXPECT_EQ(spear->get_global_position().z, 2.0F);
    EXPECT_FALSE(spear->has_target_enemy());
}

struct ContactCase {
    const char *name;
    bool first_already_dying;
    bool touches_second;
    bool second_dies;
};

void PrintTo(const ContactCase &c, std::ostream *os) {
    *os << c.name;
}

class SpearContactTest : public FallingSpearTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(SpearContactTest, KillsOneLiveEnemyThenTouchesOnlyTheGround) {
    const ContactCase &c = GetParam();
    Enemy *first = add_enemy(5, Vector3(0.0F, 0.0F, 0.0F));
    Enemy *second = add_enemy(6, Vector3(5.0F, 0.0F, 0.0F));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    if (c.first_already_dying) {
        // die(false) leaves the first enemy dying before the spear arrives. In that case the only
        // announced death is the second enemy's 6, so this call announces nothing.
        ASSERT_TRUE(first->die(false));
    }
    FallingSpear *spear = add_spear(first, Vector3(0.0F, 20.0F, 0.0F));
    ASSERT_NE(spear, nullptr);

    // Contacts are staged directly: the target first, then the second enemy if the row asks for
    // it.
    spear->on_collision(first);
    if (c.touches_second) {
        spear->on_collision(second);
    }

    EXPECT_TRUE(first->is_dead());
    EXPECT_EQ(second->is_dead(), c.second_dies);
    // Exactly one announced death: the first enemy's 5 when it was alive, otherwise the second's
    // 6, since a dying enemy does not use up the spear.
    EXPECT_EQ(announced_deaths(), (std::vector<std::int64_t>{c.first_already_dying ? 6 : 5}));
    EXPECT_TRUE(spear->has_killed());
    // Once it has killed, the spear switches to its spent collision layer and mask.
    EXPECT_EQ(spear->get_collision_layer(), FallingSpear::SPENT_COLLISION_LAYER);
    EXPECT_EQ(spear->get_collision_mask(), FallingSpear::SPENT_COLLISION_MASK);
}

INSTANTIATE_TEST_SUITE_P(Cases, SpearContactTest,
                         ::testing::Values(ContactCase{"KillsALiveEnemyAndNoSecond", false, true, false},
                                           ContactCase{"ADyingEnemyLeavesItArmedForTheNext", true, true, true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(FallingSpearTest, ADyingEnemyAloneLeavesTheSpearArmed) {
    Enemy *enemy = add_enemy(5, Vector3());
    ASSERT_NE(enemy, nullptr);
    ASSERT_TRUE(enemy->die(false));
    FallingSpear *spear = add_spear(enemy, Vector3(0.0F, 20.0F, 0.0F));
    ASSERT_NE(spear, nullptr);

    spear->on_collision(enemy);

    // A contact with an enemy that is already dying kills nothing. The mask stays at its initial 5
    // and nothing is announced.
    EXPECT_FALSE(spear->has_killed());
    EXPECT_EQ(spear->get_collision_mask(), 5U);
    EXPECT_TRUE(announced_deaths().empty());
}

// The whole fall through the physics world: onto the enemy's head, through its body once it is
// dead, onto "Island", and away when "DestroyTimer" times out.
TEST_F(FallingSpearTest, FallsOntoItsEnemyKillsItLandsAndIsDestroyed) {
    add_ground();
    Enemy *enemy = add_enemy(5, Vector3(2.0F, 0.0F, 1.0F));
    ASSERT_NE(enemy, nullptr);
    FallingSpear *spear = add_spear(enemy, Vector3(2.0F, 20.0F, 1.0F));
    ASSERT_NE(spear, nullptr);
    // Kept as an id because the spear is freed at the end of the test.
    const ObjectID spear_id(spear->get_instance_id());

    // Ticks until the spear stops falling, capped at 300, so a spear that never lands fails the
    // ASSERT below instead of looping forever.
    for (int tick = 0; tick < 300 && spear->is_falling(); ++tick) {
        engine.physics_ticks(1);
    }

    ASSERT_TRUE(spear->is_hit_ground());
    EXPECT_TRUE(enemy->is_dead());
    EXPECT_EQ(announced_deaths(), (std::vector<std::int64_t>{5}));
    EXPECT_NEAR(spear->get_global_position().y, 1.0F, 0.2F) << "resting on the ground";
    auto *timer = spear->get_node<Timer>(FallingSpear::DESTROY_TIMER_NAME);
    // Right after landing, the timer holds its full 3 s.
    EXPECT_EQ(timer->get_time_left(), DESTROY_DELAY);

    // 2.5 s of process time leaves the spear alive. Another 0.6 s makes 3.1 s, past the delay, and
    // the spear is freed.
    engine.process_frames(1, DESTROY_DELAY - 0.5);
    EXPECT_FALSE(is_freed(spear_id));
    engine.process_frames(1, 0.6);
    EXPECT_TRUE(is_freed(spear_id));
}

TEST_F(FallingSpearTest, EveryContactWithTheGroundRestartsTheDestroyTimer) {
    add_ground();
    FallingSpear *spear = add_spear(nullptr, Vector3(0.0F, 20.0F, 0.0F));
    ASSERT_NE(spear, nullptr);
    auto *timer = spear->get_node<Timer>(FallingSpear::DESTROY_TIMER_NAME);

    spear->on_collision(ground);
    engine.process_frames(1, 2.0);
    // After 2 s of the first countdown, a second ground contact sets the timer back to the full 3
    // s.
    spear->on_collision(ground);

    EXPECT_EQ(timer->get_time_left(), DESTROY_DELAY);
    EXPECT_TRUE(spear->is_hit_ground());
}

// One lifetime row: the spear's starting height, whether a ground contact is staged, the physics
// time as ticks of tick_seconds each, and whether the spear should be freed.
struct LifetimeCase {
    const char *name;
    float height;
    bool landed;
    int ticks;
    double tick_seconds;
    bool freed;
};

void PrintTo(const LifetimeCase &c, std::ostream *os) {
    *os << c.name;
}

class SpearLifetimeTest : public FallingSpearTest, public ::testing::WithParamInterface<LifetimeCase> {};

// No ground under it: a spear must not fall, or hang, for the rest of the game.
TEST_P(SpearLifetimeTest, AMissingSpearIsFreedBelowTheFloorOrAfterItsLongestFall) {
    const LifetimeCase &c = GetParam();
    FallingSpear *spear = add_spear(nullptr, Vector3(0.0F, c.height, 0.0F));
    ASSERT_NE(spear, nullptr);
    spear->set_gravity_scale(0.0F); // held where the case puts it
    if (c.landed) {
        add_ground();
        spear->on_collision(ground);
    }
    const ObjectID spear_id(spear->get_instance_id());

    // Large steps cover the fall limit in one or two ticks.
    engine.physics_ticks(c.ticks, c.tick_seconds);

    EXPECT_EQ(is_freed(spear_id), c.freed);
}

// FallingNotYetTooLong spends MAX_FALL_SECONDS - 1 in one tick. FallingTooLong spends 2 *
// (MAX_FALL_SECONDS / 2 + 0.5) = MAX_FALL_SECONDS + 1 and is freed. The landed spear is not freed
// over the same time. The floor cases start 0.5 above or below FLOOR_HEIGHT.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpearLifetimeTest,
    ::testing::Values(
        LifetimeCase{"AboveTheFloor", FallingSpear::FLOOR_HEIGHT + 0.5F, false, 1, 1.0 / 60, false},
        LifetimeCase{"BelowTheFloor", FallingSpear::FLOOR_HEIGHT - 0.5F, false, 1, 1.0 / 60, true},
        LifetimeCase{"FallingNotYetTooLong", 20.0F, false, 1, FallingSpear::MAX_FALL_SECONDS - 1.0, false},
        LifetimeCase{"FallingTooLong", 20.0F, false, 2, FallingSpear::MAX_FALL_SECONDS / 2 + 0.5, true},
        LifetimeCase{"ALandedSpearIsLeftToItsTimer", 20.0F, true, 2, FallingSpear::MAX_FALL_SECONDS / 2 + 0.5, false}),
    [](const auto &row) { return std::string(row.param.name); });

// An enemy freed without its death signal (the scene switching away, say) is never read again.
TEST_F(FallingSpearTest, AnEnemyFreedWithoutItsSignalLeavesTheSpearWithoutATarget) {
    Enemy *enemy = add_enemy(5, Vector3(3.0F, 0.0F, 0.0F));
    ASSERT_NE(enemy, nullptr);
    FallingSpear *spear = add_spear(enemy, Vector3(0.0F, 20.0F, 0.0F));
    ASSERT_NE(spear, nullptr);
    // One tick lets the spear take up its target's id, 5.
    engine.physics_ticks(1);
    ASSERT_EQ(spear->get_target_enemy_id(), 5);

    // queue_free plus one processed frame deletes the enemy without any death signal.
    enemy->queue_free();
    engine.process_frames(1);
    engine.physics_ticks(2);

    // The spear drops its target and reports id 0.
    EXPECT_FALSE(spear->has_target_enemy());
    EXPECT_EQ(spear->get_target_enemy_id(), 0);
    EXPECT_EQ(spear->get_global_position().x, 3.0F) << "falls straight on from where it was";
}

} // namespace
