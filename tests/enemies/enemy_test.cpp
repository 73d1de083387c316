/*
 * Tests Enemy on its own. It checks the properties and methods it binds and what each of the three
 * scenes holds. It also checks one physics frame of motion for owner and non-owner, turning toward
 * a target, attacking, and dying once with an optional announcement. Further tests cover the end
 * of a death with its signal and free, fallbacks for missing scene nodes, reading the target's
 * player id, and the naming counter. Time passes only through engine.process_frames and
 * engine.physics_ticks, so each test controls exactly how many frames run. Parameterised suites
 * keep one table row per case, named in output through PrintTo and the name field.
 */
#include "enemy_fixture.hpp"

#include "util/function_name_resolver.h"

#include <godot_cpp/classes/animation.hpp>
#include <godot_cpp/classes/animation_library.hpp>
#include <godot_cpp/classes/animation_player.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_standin/class_db_introspection.hpp>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace godot;
using namespace enemies_test;

// Compares each component within the tolerance and labels the failing axis, since normalised
// results are rarely exact.
void expect_near(const Vector3 &actual, const Vector3 &expected, float tolerance = 1e-5F) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << "x";
    EXPECT_NEAR(actual.y, expected.y, tolerance) << "y";
    EXPECT_NEAR(actual.z, expected.z, tolerance) << "z";
}

// The direction the enemy's +Z axis points.
Vector3 front_of(const Enemy *enemy) {
    return enemy->get_global_transform().basis.get_column(2);
}

// Properties must come back in bind order, each with its name, type, hint, hint string, default
// usage and exact setter and getter names.
TEST(EnemyClass, ExportsItsThreePropertiesWithTheirHintsAndAccessors) {
    test_support::register_classes<DamageIndicator, Enemy>();
    const std::vector<standin::BoundPropertyInfo> properties =
        standin::ClassDBIntrospection::get_property_list(Enemy::get_class_static());

    struct Expected {
        const char *name;
        Variant::Type type;
        PropertyHint hint;
        const char *hint_string;
        const char *setter;
        const char *getter;
    };
    const std::vector<Expected> expected{
        {"Type Id", Variant::INT, PROPERTY_HINT_ENUM, "BALLOCTOPUS:0,SHADOW_BAT:1,TROLL:2", "set_enemy_type",
         "get_enemy_type"},
        {"Death velocity", Variant::VECTOR3, PROPERTY_HINT_TYPE_STRING, "The velocity of the enemy after it dies",
         "set_death_velocity", "get_death_velocity"},
        {"Animation Player Path", Variant::NODE_PATH, PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE,
         "Path to the Animation Player", "set_animation_player_path", "get_animation_player_path"},
    };
    // The counts are checked first, so the loop never indexes past the bound list.
    ASSERT_EQ(properties.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(expected[index].name);
        const standin::BoundPropertyInfo &property = properties[index];
        EXPECT_EQ(String(property.info.name), String(expected[index].name));
        EXPECT_EQ(property.info.type, expected[index].type);
        EXPECT_EQ(property.info.hint, expected[index].hint);
        EXPECT_EQ(property.info.hint_string, String(expected[index].hint_string));
        EXPECT_EQ(property.info.usage, static_cast<uint32_t>(PROPERTY_USAGE_DEFAULT));
        EXPECT_EQ(String(property.setter), String(expected[index].setter));
        EXPECT_EQ(String(property.getter), String(expected[index].getter));
    }
}

// The death timer slot comes first, under the name resolved from its member pointer. The six
// accessors follow with their argument names, and no signals are declared.
TEST(EnemyClass, BindsTheDeathTimerSlotFirstThenTheAccessorsWithTheirArgumentNames) {
    test_support::register_classes<DamageIndicator, Enemy>();
    const std::vector<standin::BoundMethodInfo> methods =
        standin::ClassDBIntrospection::get_method_list(Enemy::get_class_static());

    const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
        {FunctionNameResolver::resolve<Enemy, &Enemy::on_death_timer_tick>(), {}},
        {"set_enemy_type", {"type"}},
        {"get_enemy_type", {}},
        {"set_death_velocity", {"velocity"}},
        {"get_death_velocity", {}},
        {"set_animation_player_path", {"path"}},
        {"get_animation_player_path", {}},
    };
    ASSERT_EQ(methods.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(String(methods[index].name), String(expected[index].first.c_str()));
        std::vector<std::string> arguments;
        for (const StringName &argument : methods[index].argument_names) {
            // Each argument name is converted through UTF-8 to std::string so the vectors compare
            // directly.
            arguments.emplace_back(String(argument).utf8().get_data());
        }
        EXPECT_EQ(arguments, expected[index].second) << expected[index].first;
    }
    EXPECT_TRUE(standin::ClassDBIntrospection::get_signal_list(Enemy::get_class_static()).empty());
}

// One enemy scene: its path, the type it must declare, its death velocity and the lengths in
// seconds of its three animations.
struct SceneCase {
    const char *name;
    const char *path;
    std::uint32_t type;
    Vector3 death_velocity;
    double move_length;
    double attack_length;
    double death_length;
};

void PrintTo(const SceneCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemySceneTest : public EnemiesTest, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(EnemySceneTest, HoldsWhatTheEnemyExpects) {
    const SceneCase &c = GetParam();
    set_offline_session();
    Enemy *enemy = enemy_at(Vector3(), c.path);
    ASSERT_NE(enemy, nullptr);

    EXPECT_EQ(enemy->get_enemy_type(), c.type);
    EXPECT_EQ(enemy->get_death_velocity(), c.death_velocity);
    // Layer 3 (live enemies); mask: the ground and the soldiers.
    EXPECT_EQ(enemy->get_collision_layer(), 4u);
    EXPECT_EQ(enemy->get_collision_mask(), 3u);

    auto *shape = Object::cast_to<CollisionShape3D>(enemy->get_node_or_null(NodePath("CollisionShape3D")));
    ASSERT_NE(shape, nullptr);
    EXPECT_TRUE(shape->get_shape().is_valid());

    auto *player = Object::cast_to<AnimationPlayer>(enemy->get_node_or_null(NodePath("AnimationPlayer")));
    ASSERT_NE(player, nullptr);
    const std::vector<std::pair<const char *, double>> animations{
        {"Move", c.move_length}, {"Attack", c.attack_length}, {"Death", c.death_length}};
    // Each animation must exist and have the length in the table; the Death length is also what
    // the death timer must wait.
    for (const auto &[name, length] : animations) {
        ASSERT_TRUE(player->has_animation(name)) << name;
        EXPECT_DOUBLE_EQ(player->get_animation(name)->get_length(), length) << name;
    }
    EXPECT_EQ(player->get_animation("Move")->get_loop_mode(), Animation::LOOP_LINEAR);

    auto *death_timer = Object::cast_to<Timer>(enemy->get_node_or_null(NodePath("DeathTimer")));
    ASSERT_NE(death_timer, nullptr);
    EXPECT_TRUE(death_timer->is_one_shot());
    // The one-shot death timer waits the Death animation's length and does not start until the
    // enemy dies.
    EXPECT_DOUBLE_EQ(death_timer->get_wait_time(), c.death_length);
    EXPECT_TRUE(death_timer->is_stopped());

    auto *hit_area = Object::cast_to<Node3D>(enemy->get_node_or_null(NodePath("CriticalHitArea")));
    ASSERT_NE(hit_area, nullptr);
    // The critical hit area sits above the collision shape, and get_critical_hit_area returns that
    // area's global position.
    EXPECT_GT(hit_area->get_position().y, shape->get_position().y) << "above the body";
    EXPECT_EQ(enemy->get_critical_hit_area(), hit_area->get_global_position());
    // No node lookup failed while the scene became ready.
    EXPECT_EQ(engine.count_log_messages("found no"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Scenes, EnemySceneTest,
                         ::testing::Values(SceneCase{"Balloctopus", BALLOCTOPUS_SCENE, Enemy::BALLOCTOPUS,
                                                     Vector3(0, 1.5F, 0), 1.0, 0.6, 1.0},
                                           SceneCase{"Shadowbat", SHADOWBAT_SCENE, Enemy::SHADOW_BAT, Vector3(0, -2, 0),
                                                     0.5, 0.5, 0.8},
                                           SceneCase{"Troll", TROLL_SCENE, Enemy::TROLL, Vector3(), 1.2, 1.0, 1.5}),
                         [](const auto &row) { return std::string(row.param.name); });

// One physics frame of an enemy at the origin: its velocity and where it ends.
struct MotionCase {
    // Whether this peer owns the enemy, where its target soldier stands (if any), the position a
    // peer last reported, whether it is dead, and the velocity expected after the frame.
    const char *name;
    bool owner;
    std::optional<Vector3> target;
    Vector3 remote;
    bool dead;
    Vector3 velocity;
    // Where the enemy is after the frame; by default where its velocity takes it.
    std::optional<Vector3> placed;
};

void PrintTo(const MotionCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyMotionTest : public EnemiesTest, public ::testing::WithParamInterface<MotionCase> {};

// Differs from every chase velocity in the table, so the dead cases can be told apart from chasing
// ones.
const Vector3 DEATH_VELOCITY(0, 2, 0);

TEST_P(EnemyMotionTest, PhysicsFrameSetsVelocityAndPosition) {
    const MotionCase &c = GetParam();
    // Whether this peer owns the lobby decides is_local_authority, which the next check confirms.
    set_online_session(c.owner);
    Enemy *enemy = enemy_at(Vector3());
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->is_local_authority(), c.owner);
    if (c.target) {
        enemy->set_target_player(soldier(REMOTE_PLAYER, *c.target));
    }
    // The reported position is set in every case, but only a live non-owner with a target uses it.
    enemy->set_remote_position(c.remote);
    enemy->set_death_velocity(DEATH_VELOCITY);
    if (c.dead) {
        enemy->die(false);
    }

    engine.physics_ticks(1, FRAME);

    expect_near(enemy->get_velocity(), c.velocity);
    // Unless a case gives placed, the enemy must end one frame's travel at its velocity from the
    // origin.
    expect_near(enemy->get_global_position(), c.placed.value_or(c.velocity * static_cast<float>(FRAME)));
}

// A non-owner blends toward the reported position: for a distance d up to 30, speed is 1 + d / 30,
// so d = 15 gives 1.5 and d = 30 gives 2. Beyond 30, the enemy is put on the reported point with
// zero velocity, and direction here is always toward the target. The owner case at (3e38, 0, 3e38)
// overflows the float length to infinity.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyMotionTest,
    ::testing::Values(MotionCase{"OwnerChasesAtSpeedOneAndIgnoresTheReportedPosition", true, Vector3(10, 0, 0),
                                 Vector3(0, 0, 90), false, Vector3(1, 0, 0), std::nullopt},
                      MotionCase{"OwnerClimbsTowardAHigherTarget", true, Vector3(0, 3, 4), Vector3(), false,
                                 Vector3(0, 0.6F, 0.8F), std::nullopt},
                      MotionCase{"NonOwnerOnItsReportedPositionMovesAtSpeedOne", false, Vector3(10, 0, 0), Vector3(),
                                 false, Vector3(1, 0, 0), std::nullopt},
                      MotionCase{"NonOwnerFifteenFromItsReportedPositionMovesAtOneAndAHalf", false, Vector3(10, 0, 0),
                                 Vector3(0, 0, 15), false, Vector3(1.5F, 0, 0), std::nullopt},
                      MotionCase{"NonOwnerExactlyThirtyAwayIsSteeredAtSpeedTwo", false, Vector3(10, 0, 0),
                                 Vector3(0, 0, 30), false, Vector3(2, 0, 0), std::nullopt},
                      MotionCase{"NonOwnerJustBeyondThirtyIsPlacedOnItsReportedPosition", false, Vector3(10, 0, 0),
                                 Vector3(0, 0, 30.01F), false, Vector3(), Vector3(0, 0, 30.01F)},
                      MotionCase{"WithoutTargetStandsStill", true, std::nullopt, Vector3(), false, Vector3(),
                                 std::nullopt},
                      MotionCase{"WithoutTargetStandsStillAlsoWhenDead", true, std::nullopt, Vector3(), true, Vector3(),
                                 std::nullopt},
                      MotionCase{"NonOwnerWithoutTargetIsNeitherSteeredNorPlaced", false, std::nullopt,
                                 Vector3(0, 0, 50), false, Vector3(), std::nullopt},
                      MotionCase{"DeadWithTargetMovesAtItsDeathVelocity", true, Vector3(10, 0, 0), Vector3(), true,
                                 DEATH_VELOCITY, std::nullopt},
                      MotionCase{"DeadNonOwnerIsNotPlacedOnItsReportedPosition", false, Vector3(10, 0, 0),
                                 Vector3(0, 0, 50), true, DEATH_VELOCITY, std::nullopt},
                      // A target carried off to infinity by a peer's state: the chaser does not
                      // follow it there (its own state would turn to NaN).
                      MotionCase{"OwnerStandsStillBeforeATargetAtInfinity", true,
                                 Vector3(std::numeric_limits<float>::infinity(), 0, 0), Vector3(), false, Vector3(),
                                 std::nullopt},
                      MotionCase{"OwnerStandsStillBeforeATargetWhoseDistanceOverflows", true,
                                 Vector3(3.0e38F, 0, 3.0e38F), Vector3(), false, Vector3(), std::nullopt},
                      MotionCase{"NonOwnerStandsStillBeforeATargetThatIsNotANumber", false,
                                 Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0), Vector3(), false, Vector3(),
                                 std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// A target offset from the enemy, where +Z must point afterwards, and the unit vector
// look_at_target_player must return.
struct FacingCase {
    const char *name;
    Vector3 target;
    // Where +Z points afterwards.
    Vector3 front;
    // The unit vector look_at_target_player answers.
    Vector3 toward;
};

void PrintTo(const FacingCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyFacingTest : public EnemiesTest, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(EnemyFacingTest, TurnsAboutTheVerticalSoThatItsFrontFacesTheTarget) {
    const FacingCase &c = GetParam();
    set_offline_session();
    // The enemy stands at (1, 0, 1), so its target sits at that point plus the offset.
    Enemy *enemy = enemy_at(Vector3(1, 0, 1));
    ASSERT_NE(enemy, nullptr);
    enemy->set_target_player(soldier(LOCAL_PLAYER, Vector3(1, 0, 1) + c.target));

    // The returned vector is the full 3D direction, while the turn uses only its horizontal part.
    expect_near(enemy->look_at_target_player(), c.toward);

    expect_near(front_of(enemy), c.front);
    // The up axis stays vertical in every case, so the enemy only ever turns about Y.
    expect_near(enemy->get_global_transform().basis.get_column(1), Vector3(0, 1, 0));
    // No engine error may occur, even in the cases with no horizontal direction to turn toward.
    EXPECT_TRUE(engine.engine_errors().empty());
}

// For (3, 4, 4), the horizontal part (3, 0, 4) has length 5, giving front (0.6, 0, 0.8), while the
// answer divides by sqrt(9 + 16 + 16) = sqrt(41). Straight above has no horizontal part, and a
// target on the enemy has no direction at all, so the answer is zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyFacingTest,
    ::testing::Values(FacingCase{"AlongX", Vector3(5, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0)},
                      FacingCase{"AlongMinusZ", Vector3(0, 0, -2), Vector3(0, 0, -1), Vector3(0, 0, -1)},
                      FacingCase{"ObliqueAndHigherTurnsOnlyAboutTheVertical", Vector3(3, 4, 4), Vector3(0.6F, 0, 0.8F),
                                 Vector3(3, 4, 4) / std::sqrt(41.0F)},
                      // The facing is left as it was: the enemy keeps its initial +Z.
                      FacingCase{"StraightAboveLeavesTheFacing", Vector3(0, 3, 0), Vector3(0, 0, 1), Vector3(0, 1, 0)},
                      FacingCase{"OnTheEnemyLeavesTheFacingAndAnswersZero", Vector3(), Vector3(0, 0, 1), Vector3()}),
    [](const auto &row) { return std::string(row.param.name); });

// attack_target points -Z at the soldier at (0, 0, 4), leaving +Z at (0, 0, -1), and plays Attack;
// Move resumes once the 1.0 s Attack is over.
TEST_F(EnemiesTest, AttackFacesTheSoldierWithItsBackAxisPlaysAttackAndMoveResumesAfterIt) {
    set_offline_session();
    Enemy *enemy = enemy_at(Vector3());
    ASSERT_NE(enemy, nullptr);
    auto *player = Object::cast_to<AnimationPlayer>(enemy->get_node_or_null(NodePath("AnimationPlayer")));
    ASSERT_NE(player, nullptr);
    // One frame lets Move start playing.
    engine.process_frames(1, FRAME);
    EXPECT_EQ(player->get_current_animation(), String("Move"));

    enemy->attack_target(soldier(LOCAL_PLAYER, Vector3(0, 0, 4)));

    expect_near(front_of(enemy), Vector3(0, 0, -1));
    EXPECT_EQ(player->get_current_animation(), String("Attack"));
    // The troll's attack lasts 1.0 s.
    engine.process_frames(58, FRAME);
    // The checks bracket the Attack's end: still playing after 58 frames, back to Move five frames
    // later.
    EXPECT_EQ(player->get_current_animation(), String("Attack"));
    engine.process_frames(5, FRAME);
    EXPECT_EQ(player->get_current_animation(), String("Move"));
}

// After the attack points -Z at the target, the next physics frame turns +Z back toward it, which
// is (0, 0, 1) here.
TEST_F(EnemiesTest, ChaseFacingReturnsOnTheFrameAfterAnAttack) {
    set_offline_session();
    Enemy *enemy = enemy_at(Vector3());
    ASSERT_NE(enemy, nullptr);
    Node3D *target = soldier(LOCAL_PLAYER, Vector3(0, 0, 4));
    enemy->set_target_player(target);

    enemy->attack_target(target);
    engine.physics_ticks(1, FRAME);

    expect_near(front_of(enemy), Vector3(0, 0, 1));
}

// Whether the death is broadcast, and which message types must then be sent.
struct DeathCase {
    const char *name;
    bool broadcast;
    std::vector<flatice::GAME_MESSAGE_TYPE> sent;
};

void PrintTo(const DeathCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyDeathTest : public EnemiesTest, public ::testing::WithParamInterface<DeathCase> {};

TEST_P(EnemyDeathTest, DiesOnceAndAnnouncesOnlyAKillSeenHere) {
    const DeathCase &c = GetParam();
    set_online_session(true);
    Enemy *enemy = enemy_at(Vector3(2, 0, 3));
    ASSERT_NE(enemy, nullptr);
    enemy->set_enemy_id(77);
    // The gateway keeps what the enemy sends, so the test can read back the message types and the
    // id 77.
    enemy->set_network_message_gateway(&gateway);
    enemy->set_death_velocity(DEATH_VELOCITY);
    auto *death_timer = Object::cast_to<Timer>(enemy->get_node_or_null(NodePath("DeathTimer")));
    ASSERT_NE(death_timer, nullptr);

    // The first death returns true and at once switches to the dead collision layer and mask, the
    // death velocity, the Death animation and a running death timer.
    EXPECT_TRUE(enemy->die(c.broadcast));

    EXPECT_TRUE(enemy->is_dead());
    EXPECT_FALSE(enemy->is_alive());
    EXPECT_EQ(enemy->get_collision_layer(), Enemy::DEAD_COLLISION_LAYER);
    EXPECT_EQ(enemy->get_collision_mask(), Enemy::DEAD_COLLISION_MASK);
    EXPECT_EQ(enemy->get_velocity(), DEATH_VELOCITY);
    auto *player = Object::cast_to<AnimationPlayer>(enemy->get_node_or_null(NodePath("AnimationPlayer")));
    EXPECT_EQ(player->get_current_animation(), String("Death"));
    EXPECT_FALSE(death_timer->is_stopped());
    ASSERT_EQ(gateway.types(), c.sent);
    if (!c.sent.empty()) {
        // The first sent message is parsed as a GameMessage to read the enemy id.
        const Bytes message = gateway.messages().front();
        EXPECT_EQ(flatbuffers::GetRoot<flatice::GameMessage>(message.data())->message_as_ENEMY_DIED()->enemy_id(), 77);
    }

    // Later calls return false, send nothing more, and leave the timer's time left where ten
    // frames put it.
    engine.process_frames(10, FRAME);
    const double time_left = death_timer->get_time_left();
    EXPECT_FALSE(enemy->die(true));
    EXPECT_FALSE(enemy->die(false));
    EXPECT_EQ(gateway.types(), c.sent) << "no second announcement";
    EXPECT_EQ(death_timer->get_time_left(), time_left) << "no second timer start";
}

// A broadcast death sends exactly one ENEMY_DIED; a death reported by a peer sends nothing.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyDeathTest,
                         ::testing::Values(DeathCase{"KillSeenHere", true, {flatice::GAME_MESSAGE_TYPE_ENEMY_DIED}},
                                           DeathCase{"DeathReportedByAPeer", false, {}}),
                         [](const auto &row) { return std::string(row.param.name); });

// The enemy dies with a death velocity of (0, 2, 0) and a target, then moves for six physics
// ticks, yet the signal still reports (2, 0, 3). It is hidden when the signal runs and freed
// afterwards.
TEST_F(EnemiesTest, EndOfTheDeathHidesRaisesTheSignalWithTheDeathPositionAndFrees) {
    set_offline_session();
    Enemy *enemy = enemy_at(Vector3(2, 0, 3));
    ASSERT_NE(enemy, nullptr);
    enemy->set_enemy_id(9);
    enemy->set_target_player(soldier(LOCAL_PLAYER, Vector3(10, 0, 0)));
    enemy->set_death_velocity(DEATH_VELOCITY);
    watch_deaths(enemy);
    const std::uint64_t instance_id = enemy->get_instance_id();

    enemy->die(false);
    // It keeps moving while it dies; the signal carries where it died.
    engine.physics_ticks(6, FRAME);
    // The troll's death lasts 1.5 s: 90 frames are not quite enough.
    engine.process_frames(90, FRAME);
    EXPECT_TRUE(deaths.empty());
    // Two more frames run the 1.5 s timer out.
    engine.process_frames(2, FRAME);

    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].id, 9);
    EXPECT_EQ(deaths[0].position, Vector3(2, 0, 3));
    EXPECT_FALSE(deaths[0].visible);
    EXPECT_TRUE(is_freed(instance_id));
}

// As the spear and jewel monitors do: a handler frees other nodes, and may queue the enemy too.
TEST_F(EnemiesTest, HandlersOfTheDeathSignalMayFreeOtherNodesWhileTheEnemyStaysValid) {
    set_offline_session();
    Enemy *enemy = enemy_at(Vector3(1, 0, 0));
    ASSERT_NE(enemy, nullptr);
    enemy->set_enemy_id(3);
    Node3D *spear = engine.add_to_root(memnew(Node3D));
    const std::uint64_t spear_id = spear->get_instance_id();
    const std::uint64_t enemy_id = enemy->get_instance_id();
    // The handler frees a separate node and queues the enemy for freeing while the death signal is
    // still being emitted.
    const Callable free_spear = standin::make_function_callable(
        [spear, enemy](const Variant **, int) {
            memdelete(spear);
            enemy->queue_free();
            return Variant();
        },
        carrier);
    // unbind(2) drops the signal's id and position, since the handler takes no arguments.
    carrier->connect(GlobalSignalCarrier::SIGNAL_ENEMY_DIED, free_spear.unbind(2));
    // Connected after: sees the enemy once the first handler has run.
    watch_deaths(enemy);

    enemy->die(true);
    // The enemy must still be freed, with no engine error, even though a handler has already
    // queued it.
    engine.process_frames(100, FRAME);

    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].id, 3);
    EXPECT_FALSE(deaths[0].visible);
    EXPECT_TRUE(is_freed(spear_id));
    EXPECT_TRUE(is_freed(enemy_id));
    EXPECT_TRUE(engine.engine_errors().empty());
}

// A broadcast death with a camera adds one DamageIndicator child at the camera's projection of the
// enemy's position, showing a number from 1 to 300 in its DamageLabel.
TEST_F(EnemiesTest, KillSeenHereShowsADamageNumberWhereTheCameraSeesTheEnemy) {
    set_offline_session();
    auto *camera = memnew(Camera3D);
    engine.add_to_root(camera);
    camera->set_global_position(Vector3(0, 2, 10));
    Enemy *enemy = enemy_at(Vector3(1, 0, 0));
    ASSERT_NE(enemy, nullptr);

    enemy->die(true);

    std::vector<DamageIndicator *> indicators;
    // Only DamageIndicator children are counted, so the scene's own children do not affect the
    // result.
    for (int32_t index = 0; index < enemy->get_child_count(); ++index) {
        if (auto *indicator = Object::cast_to<DamageIndicator>(enemy->get_child(index))) {
            indicators.push_back(indicator);
        }
    }
    ASSERT_EQ(indicators.size(), 1u);
    EXPECT_EQ(indicators[0]->get_global_position(), camera->unproject_position(Vector3(1, 0, 0)));
    auto *label = Object::cast_to<Label>(indicators[0]->get_node_or_null(NodePath("DamageLabel")));
    ASSERT_NE(label, nullptr);
    const int64_t shown = label->get_text().to_int();
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, 300);
}

// Whether a camera exists and whether the death is broadcast; each case lacks one of the two.
struct NoNumberCase {
    const char *name;
    bool camera;
    bool broadcast;
};

void PrintTo(const NoNumberCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyNoDamageNumberTest : public EnemiesTest, public ::testing::WithParamInterface<NoNumberCase> {};

TEST_P(EnemyNoDamageNumberTest, ShowsNoNumber) {
    set_offline_session();
    if (GetParam().camera) {
        engine.add_to_root(memnew(Camera3D));
    }
    Enemy *enemy = enemy_at(Vector3());
    ASSERT_NE(enemy, nullptr);
    const int32_t children = enemy->get_child_count();

    enemy->die(GetParam().broadcast);

    // An unchanged child count means no damage number was added.
    EXPECT_EQ(enemy->get_child_count(), children);
}

INSTANTIATE_TEST_SUITE_P(Cases, EnemyNoDamageNumberTest,
                         ::testing::Values(NoNumberCase{"KillSeenHereWithoutCamera", false, true},
                                           NoNumberCase{"DeathReportedByAPeer", true, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// An enemy built without some of the nodes its scenes hold.
struct MissingCase {
    // Whether an AnimationPlayer exists and which animations it holds, whether a DeathTimer
    // exists, the wait the timer must get, and the error texts each expected exactly once.
    const char *name;
    bool animation_player;
    // Animations of the player, with their lengths.
    std::vector<std::pair<const char *, double>> animations;
    bool death_timer;
    double expected_wait;
    std::vector<const char *> logged;
};

void PrintTo(const MissingCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyMissingNodesTest : public EnemiesTest, public ::testing::WithParamInterface<MissingCase> {
protected:
    // Builds a bare Enemy with only the chosen children, named as the scenes name them, and adds
    // it to the root.
    Enemy *build(const MissingCase &c) {
        auto *enemy = memnew(Enemy);
        if (c.animation_player) {
            auto *player = memnew(AnimationPlayer);
            player->set_name("AnimationPlayer");
            Ref<AnimationLibrary> library;
            library.instantiate();
            for (const auto &[name, length] : c.animations) {
                Ref<Animation> animation;
                animation.instantiate();
                animation->set_length(length);
                library->add_animation(name, animation);
            }
            // With the empty library name, the animations are reachable by their plain names.
            player->add_animation_library("", library);
            enemy->add_child(player);
        }
        if (c.death_timer) {
            auto *timer = memnew(Timer);
            timer->set_name("DeathTimer");
            enemy->add_child(timer);
        }
        // The checks run right after this call, so by the time the enemy is in the tree it has
        // looked up its nodes and set its timer's wait.
        return engine.add_to_root(enemy);
    }
};

TEST_P(EnemyMissingNodesTest, StillFinishesDyingAfterAPositiveWaitAndLogsWhatIsMissingOnce) {
    const MissingCase &c = GetParam();
    set_offline_session();
    Enemy *enemy = build(c);
    enemy->set_enemy_id(5);
    enemy->set_target_player(soldier(LOCAL_PLAYER, Vector3(3, 0, 0)));
    watch_deaths(enemy);
    const std::uint64_t instance_id = enemy->get_instance_id();

    // A DeathTimer must exist at this path even when the built enemy had none.
    auto *death_timer = Object::cast_to<Timer>(enemy->get_node_or_null(NodePath("DeathTimer")));
    ASSERT_NE(death_timer, nullptr) << "a timer of its own when the scene has none";
    EXPECT_DOUBLE_EQ(death_timer->get_wait_time(), c.expected_wait);
    // Every fallback keeps the wait above zero, so the death always finishes.
    EXPECT_GT(death_timer->get_wait_time(), 0.0);

    // Whatever it lacks, the frame steps, the attack and the death go on.
    engine.iterations(2);
    // Frame steps, an attack and a death must all run whatever is missing.
    enemy->attack_target(soldier(REMOTE_PLAYER, Vector3(0, 0, 2)));
    EXPECT_TRUE(enemy->die(true));
    // These frames cover the expected wait plus two more for the signal and the free.
    engine.process_frames(static_cast<int>(std::ceil(c.expected_wait / FRAME)) + 2, FRAME);

    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].id, 5);
    EXPECT_TRUE(is_freed(instance_id));
    // Each missing node is logged as an error exactly once, and no other "found no" error appears.
    for (const char *text : c.logged) {
        EXPECT_EQ(engine.count_log_messages(text, "ERROR"), 1u) << text;
    }
    EXPECT_EQ(engine.count_log_messages("found no", "ERROR"), c.logged.size());
    EXPECT_TRUE(engine.engine_errors().empty()) << engine.engine_errors().front();
}

// A missing AnimationPlayer or Death animation falls back to FALLBACK_DEATH_WAIT_SECONDS. A Death
// of length 0 gives Animation::MIN_LENGTH, and a missing DeathTimer gets one waiting the 0.25 s
// Death length.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyMissingNodesTest,
    ::testing::Values(
        MissingCase{"NoAnimationPlayer",
                    false,
                    {},
                    true,
                    Enemy::FALLBACK_DEATH_WAIT_SECONDS,
                    {"found no AnimationPlayer at AnimationPlayer"}},
        MissingCase{"NoDeathAnimation", true, {{"Move", 1.0}}, true, Enemy::FALLBACK_DEATH_WAIT_SECONDS, {}},
        // The engine makes a zero length its shortest one.
        MissingCase{"ZeroLengthDeath", true, {{"Death", 0.0}}, true, Animation::MIN_LENGTH, {}},
        MissingCase{"NoDeathTimer", true, {{"Death", 0.25}}, false, 0.25, {"found no Timer at DeathTimer"}},
        MissingCase{"NothingAtAll",
                    false,
                    {},
                    false,
                    Enemy::FALLBACK_DEATH_WAIT_SECONDS,
                    {"found no AnimationPlayer at AnimationPlayer", "found no Timer at DeathTimer"}}),
    [](const auto &row) { return std::string(row.param.name); });

// The AnimationPlayer is moved under Model and the path is set before the enemy enters the tree;
// no lookup error and a 1.5 s wait show the Troll's Death animation was found there.
TEST_F(EnemiesTest, AnimationPlayerIsFoundAtItsPathWhenOneIsSet) {
    set_offline_session();
    Enemy *enemy = instance<Enemy>(TROLL_SCENE);
    ASSERT_NE(enemy, nullptr);
    Node *player = enemy->get_node_or_null(NodePath("AnimationPlayer"));
    enemy->remove_child(player);
    auto *model = memnew(Node3D);
    model->set_name("Model");
    enemy->add_child(model);
    model->add_child(player);
    enemy->set_animation_player_path(NodePath("Model/AnimationPlayer"));

    engine.add_to_root(enemy);

    EXPECT_EQ(engine.count_log_messages("found no"), 0u);
    auto *death_timer = Object::cast_to<Timer>(enemy->get_node_or_null(NodePath("DeathTimer")));
    EXPECT_DOUBLE_EQ(death_timer->get_wait_time(), 1.5);
}

// With CriticalHitArea deleted, get_critical_hit_area returns the enemy's own global position.
TEST_F(EnemiesTest, WithoutCriticalHitAreaSpearsAimAtTheEnemyItself) {
    set_offline_session();
    Enemy *enemy = instance<Enemy>(TROLL_SCENE);
    ASSERT_NE(enemy, nullptr);
    memdelete(enemy->get_node_or_null(NodePath("CriticalHitArea")));
    engine.add_to_root(enemy);
    enemy->set_global_position(Vector3(4, 1, -2));

    EXPECT_EQ(enemy->get_critical_hit_area(), Vector3(4, 1, -2));
}

// Whether the enemy has a target, the player_id meta on that target if any, and the id expected.
struct TargetIdCase {
    const char *name;
    bool target;
    std::optional<int64_t> meta;
    int64_t expected;
};

void PrintTo(const TargetIdCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyTargetIdTest : public EnemiesTest, public ::testing::WithParamInterface<TargetIdCase> {};

TEST_P(EnemyTargetIdTest, ReadsTheTargetsPlayerId) {
    const TargetIdCase &c = GetParam();
    set_offline_session();
    Enemy *enemy = enemy_at(Vector3());
    ASSERT_NE(enemy, nullptr);
    if (c.target) {
        auto *target = engine.add_to_root(memnew(Node3D));
        if (c.meta) {
            target->set_meta("player_id", *c.meta);
        }
        enemy->set_target_player(target);
    }

    // is_targeting_player must match this id and reject the next one.
    EXPECT_EQ(enemy->get_target_player_id(), c.expected);
    EXPECT_TRUE(enemy->is_targeting_player(c.expected));
    EXPECT_FALSE(enemy->is_targeting_player(c.expected + 1));
}

// No target and a target without player_id both read as id 0.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyTargetIdTest,
                         ::testing::Values(TargetIdCase{"NoTarget", false, std::nullopt, 0},
                                           TargetIdCase{"TargetWithoutPlayerId", true, std::nullopt, 0},
                                           TargetIdCase{"TargetWithPlayerId", true, 202, 202}),
                         [](const auto &row) { return std::string(row.param.name); });

// After reset_target_player, the enemy targets id 0 and does not move on the next physics tick.
TEST_F(EnemiesTest, ResettingTheTargetLeavesTheEnemyTargetingNobody) {
    set_offline_session();
    Enemy *enemy = enemy_at(Vector3());
    ASSERT_NE(enemy, nullptr);
    enemy->set_target_player(soldier(LOCAL_PLAYER, Vector3(3, 0, 0)));

    enemy->reset_target_player();
    engine.physics_ticks(1, FRAME);

    EXPECT_TRUE(enemy->is_targeting_player(0));
    EXPECT_EQ(enemy->get_velocity(), Vector3());
}

// assign_random_name takes the next id from a shared counter, one above the previous, and names
// the node after it; set_enemy_id replaces both and returns the enemy.
TEST_F(EnemiesTest, IdsRiseByOneAndNameTheNode) {
    Enemy *first = memnew(Enemy);
    Enemy *second = memnew(Enemy);

    first->assign_random_name();
    second->assign_random_name();

    EXPECT_EQ(second->get_id(), first->get_id() + 1);
    EXPECT_EQ(first->get_name(), StringName(String::num_int64(first->get_id())));
    EXPECT_EQ(second->get_name(), StringName(String::num_int64(second->get_id())));
    EXPECT_EQ(second->set_enemy_id(4242)->get_name(), StringName("4242"));
    // These enemies never entered a tree, so they are deleted by hand.
    memdelete(first);
    memdelete(second);
}

// A fresh process, where no enemy has been named yet.
TEST_F(EnemiesTest, FirstEnemyOfAProcessIsNumberOne) {
    // The threadsafe style re-runs the test binary for this one test, so the child process starts
    // with no enemy named yet.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::_Exit ends the child at once, returning the check's result as its exit code without
    // running destructors or exit handlers.
    EXPECT_EXIT(
        {
            Enemy *enemy = memnew(Enemy);
            enemy->assign_random_name();
            std::_Exit(enemy->get_id() == 1 && enemy->get_name() == StringName("1") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
