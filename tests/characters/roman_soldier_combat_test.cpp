#include "soldier_fixture.hpp"

#include "recording_gateway.hpp"

#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using godot::standin::testing::UserInput;

constexpr const char *TROLL_SCENE = "res://assets/enemies/troll/troll.tscn";
constexpr std::int64_t ENEMY_ID = 77;
constexpr std::int64_t GOLD_ID = 88;
// Frames of a whole engine iteration; two seconds of them bound every wait.
constexpr int MAX_ITERATIONS = 120;

// A soldier at the origin facing +Z on flat ground, offline (this peer owns the lobby), with
// enemies and jewels placed around it; without its ring, so only its own attacks and touches act.
class SoldierCombatTest : public test_support::SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        soldiers_carry_rings = false;
        set_offline_session();
        add_ground();
    }

    void add_ground() {
        auto *ground = memnew(StaticBody3D);
        ground->set_name("Island");
        auto *shape = memnew(CollisionShape3D);
        Ref<BoxShape3D> box;
        box.instantiate();
        box->set_size(Vector3(100, 1, 100));
        shape->set_shape(box);
        ground->add_child(shape);
        ground->set_position(Vector3(0, -0.5F, 0));
        engine.add_to_root(ground);
    }

    // A troll that stands still (it has no target), announcing through `gateway`.
    Enemy *spawn_enemy(const Vector3 &position) {
        auto *enemy = instance<Enemy>(TROLL_SCENE);
        if (enemy == nullptr) {
            return nullptr;
        }
        enemy->set_enemy_id(ENEMY_ID);
        enemy->set_position(position);
        engine.add_to_root(enemy);
        enemy->set_network_message_gateway(&gateway);
        return enemy;
    }

    // Runs whole iterations until `done` holds; false when it did not within two seconds.
    bool run_until(const std::function<bool()> &done) {
        for (int iteration = 0; iteration < MAX_ITERATIONS && !done(); ++iteration) {
            engine.iterations(1);
        }
        return done();
    }

    // The remote soldier's peer reports it standing with `velocity`, possibly attacking.
    static void report(RomanSoldier *soldier, const Vector3 &velocity, bool swing = false) {
        soldier->unsafe_process_network_event(test_support::received_event(
            soldier->get_player_id(), action(soldier->get_position(), velocity, 0.0F, swing)));
    }

    static int damage_numbers(const Enemy *enemy) {
        int count = 0;
        for (int index = 0; index < enemy->get_child_count(); ++index) {
            count += Object::cast_to<DamageIndicator>(enemy->get_child(index)) != nullptr ? 1 : 0;
        }
        return count;
    }

    test_support::RecordingGateway gateway;
    UserInput user;
};

struct ContactCase {
    const char *name;
    bool local;
};

void PrintTo(const ContactCase &c, std::ostream *os) {
    *os << c.name;
}

class SoldierContactTest : public SoldierCombatTest, public ::testing::WithParamInterface<ContactCase> {
protected:
    // Walks the soldier forward: the local one by its key, a remote one by its peer's report.
    RomanSoldier *walking_soldier() {
        RomanSoldier *soldier = spawn_soldier(GetParam().local, GetParam().local ? LOCAL_PLAYER : REMOTE_PLAYER);
        if (soldier == nullptr) {
            return nullptr;
        }
        if (GetParam().local) {
            user.key_press(KEY_UP);
        } else {
            engine.iterations(2); // settles on the ground: the report is where it stands
            report(soldier, Vector3(0, 0, 5));
        }
        return soldier;
    }
};

TEST_P(SoldierContactTest, EnemyTouchedBySoldierAttacksIt) {
    Enemy *enemy = spawn_enemy(Vector3(0, 0, 3));
    ASSERT_NE(enemy, nullptr);
    ASSERT_NE(walking_soldier(), nullptr);
    auto *enemy_player = Object::cast_to<AnimationPlayer>(enemy->get_node_or_null("AnimationPlayer"));
    ASSERT_NE(enemy_player, nullptr);

    EXPECT_TRUE(run_until([&] { return enemy_player->get_current_animation() == String("Attack"); }));
    EXPECT_TRUE(enemy->is_alive());
}

TEST_P(SoldierContactTest, JewelTouchedBySoldierIsReportedWithItsId) {
    auto *jewel = instance<Gold>(Gold::SCENE_PATH);
    ASSERT_NE(jewel, nullptr);
    jewel->set_id(GOLD_ID);
    jewel->set_position(Vector3(0, 0.3F, 2));
    engine.add_to_root(jewel);
    std::vector<std::int64_t> collected;
    carrier->connect(GlobalSignalCarrier::SIGNAL_GOLD_COLLECTED,
                     standin::make_function_callable(
                         [&collected](const Variant **arguments, int count) {
                             collected.push_back(count > 0 ? static_cast<std::int64_t>(*arguments[0]) : -1);
                             return Variant();
                         },
                         carrier));
    ASSERT_NE(walking_soldier(), nullptr);

    ASSERT_TRUE(run_until([&] { return !collected.empty(); }));
    // Every contact reports it; the gold monitor counts each id once.
    EXPECT_EQ(collected.front(), GOLD_ID);
}

INSTANTIATE_TEST_SUITE_P(Soldiers, SoldierContactTest,
                         ::testing::Values(ContactCase{"Local", true}, ContactCase{"Remote", false}),
                         [](const auto &row) { return std::string(row.param.name); });

struct AreaCase {
    const char *name;
    bool spin;
    Vector3 enemy_position;
    bool dies;
};

void PrintTo(const AreaCase &c, std::ostream *os) {
    *os << c.name;
}

class AttackAreaTest : public SoldierCombatTest, public ::testing::WithParamInterface<AreaCase> {};

// The swing reaches in front of the soldier, the spin all round it. An enemy inside an area
// while it detects bodies shows a damage number; it dies, announcing its death, when the area
// stops detecting at the end of the attack.
TEST_P(AttackAreaTest, EnemyInsideTheAttackDiesWhenTheAttackEnds) {
    const AreaCase &c = GetParam();
    RomanSoldier *soldier = spawn_soldier(true);
    ASSERT_NE(soldier, nullptr);
    soldier->set_camera_current(true);
    Enemy *enemy = spawn_enemy(c.enemy_position);
    ASSERT_NE(enemy, nullptr);
    engine.iterations(2);

    user.key_tap(c.spin ? KEY_K : KEY_J);
    const char *attack = c.spin ? "spinattack" : "swing";
    ASSERT_TRUE(run_until([&] { return body_animation(soldier) == attack; }));
    ASSERT_TRUE(run_until([&] { return body_animation(soldier) != attack; }));
    engine.iterations(2);

    EXPECT_EQ(enemy->is_dead(), c.dies);
    EXPECT_EQ(damage_numbers(enemy), c.dies ? 2 : 0); // on entering, and with the death
    EXPECT_EQ(gateway.types(), c.dies ? std::vector<flatice::GAME_MESSAGE_TYPE>{flatice::GAME_MESSAGE_TYPE_ENEMY_DIED}
                                      : std::vector<flatice::GAME_MESSAGE_TYPE>{});
}

INSTANTIATE_TEST_SUITE_P(Attacks, AttackAreaTest,
                         ::testing::Values(AreaCase{"SwingKillsInFront", false, Vector3(0, 0, 1.6F), true},
                                           AreaCase{"SwingMissesBehind", false, Vector3(0, 0, -1.6F), false},
                                           AreaCase{"SwingMissesFarAhead", false, Vector3(0, 0, 4.0F), false},
                                           AreaCase{"SpinKillsInFront", true, Vector3(0, 0, 1.6F), true},
                                           AreaCase{"SpinKillsBehind", true, Vector3(-1.2F, 0, -1.2F), true},
                                           AreaCase{"SpinMissesFarAway", true, Vector3(0, 0, -4.0F), false}),
                         [](const auto &row) { return std::string(row.param.name); });

// The areas detect nothing between attacks, so an enemy standing next to the soldier lives.
TEST_F(AttackAreaTest, EnemyNextToAnIdleSoldierLives) {
    RomanSoldier *soldier = spawn_soldier(true);
    ASSERT_NE(soldier, nullptr);
    Enemy *enemy = spawn_enemy(Vector3(0, 0, 1.6F));
    ASSERT_NE(enemy, nullptr);

    engine.iterations(60);

    EXPECT_TRUE(enemy->is_alive());
    EXPECT_TRUE(gateway.types().empty());
}

// A remote soldier's swing, replayed from its peer's report, kills here too; mid-swing the enemy
// has only entered: a damage number, still alive.
TEST_F(AttackAreaTest, RemoteSoldiersSwingKillsOnThisPeer) {
    RomanSoldier *soldier = spawn_soldier(false, REMOTE_PLAYER);
    ASSERT_NE(soldier, nullptr);
    soldier->set_camera_current(true);
    Enemy *enemy = spawn_enemy(Vector3(0, 0, 1.6F));
    ASSERT_NE(enemy, nullptr);
    engine.iterations(2);

    report(soldier, Vector3(), true);
    ASSERT_TRUE(run_until([&] { return damage_numbers(enemy) == 1; }));
    EXPECT_TRUE(enemy->is_alive());
    EXPECT_EQ(body_animation(soldier), "swing");

    ASSERT_TRUE(run_until([&] { return enemy->is_dead(); }));
    engine.iterations(2);
    EXPECT_EQ(gateway.types(), std::vector<flatice::GAME_MESSAGE_TYPE>{flatice::GAME_MESSAGE_TYPE_ENEMY_DIED});
}

} // namespace
