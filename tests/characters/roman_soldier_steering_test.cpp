/*
 * Drives a spawned soldier with simulated keyboard and touch input, then checks its heading,
 * velocity, camera pitch and attack animations after a set number of engine iterations and physics
 * ticks. Each test first delivers its input with engine.iterations and only then reads a baseline,
 * so the ticks that follow measure only the per-frame effect. Keyboard cases come from
 * KeyboardCase rows. Touch tests share TouchSteeringTest, which turns on the "mobile" feature
 * before spawning so the soldier is built with its touch controls. Soldiers spawned without local
 * authority are used to show that input is ignored for them.
 */
#include "soldier_fixture.hpp"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_standin/class_access.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using godot::standin::testing::UserInput;

constexpr float TURN = 0.03490659F; // 2 degrees
constexpr float SPEED = 5.0F;
constexpr float TOUCH_TURN_PER_PIXEL = -0.008726647F;
// The scene's camera looks down at 30 degrees.
constexpr float REST_PITCH = -30.0F;

// Unit forward vector for a Y rotation in radians. Heading 0 gives (0, 0, 1), the direction the
// keyboard tests expect for an unturned soldier.
Vector3 forward_at(float heading) {
    return Vector3(0, 0, 1).rotated(Vector3(0, 1, 0), heading);
}

// Compares each component separately, so a failure names the axis that differs.
void expect_near(const Vector3 &actual, const Vector3 &expected, float tolerance = 1e-4F) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

struct KeyboardCase {
    const char *name;
    std::vector<Key> keys;
    float turn_per_frame; // radians
    float speed;          // along the heading; negative: backwards
};

// Lets gtest print a row by its name in test names and failure output.
void PrintTo(const KeyboardCase &c, std::ostream *os) {
    *os << c.name;
}

class KeyboardSteeringTest : public test_support::SoldierTest, public ::testing::WithParamInterface<KeyboardCase> {};

TEST_P(KeyboardSteeringTest, TurnsAndMovesPerPhysicsFrame) {
    const KeyboardCase &c = GetParam();
    RomanSoldier *soldier = spawn_soldier(true);
    ASSERT_NE(soldier, nullptr);
    UserInput user;
    for (const Key key : c.keys) {
        user.key_press(key);
    }
    engine.iterations(1); // delivers the keys
    // Read after the keys are delivered, so only the three ticks below count toward the turn.
    const float heading = soldier->get_global_rotation().y;

    engine.physics_ticks(3);

    // The turn adds up per tick: for LeftTurnsPositive, 3 * TURN adds about 0.1047 rad to the
    // starting heading.
    const float expected_heading = heading + 3.0F * c.turn_per_frame;
    EXPECT_NEAR(soldier->get_global_rotation().y, expected_heading, 1e-5);
    // Velocity follows the heading reached after the ticks: UpMovesForward from heading 0 expects
    // (0, 0, 5).
    expect_near(soldier->get_velocity(), forward_at(expected_heading) * c.speed);
    // Steering never adds vertical speed, in any row.
    EXPECT_EQ(soldier->get_velocity().y, 0.0F);
}

// Backing up mirrors the turn: Left with Down turns by -TURN and Right with Down by +TURN. With
// Left and Right both held, Left decides.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardSteeringTest,
    ::testing::Values(KeyboardCase{"NothingHeldStands", {}, 0.0F, 0.0F},
                      KeyboardCase{"UpMovesForward", {KEY_UP}, 0.0F, SPEED},
                      KeyboardCase{"DownMovesBackward", {KEY_DOWN}, 0.0F, -SPEED},
                      KeyboardCase{"LeftTurnsPositive", {KEY_LEFT}, TURN, 0.0F},
                      KeyboardCase{"RightTurnsNegative", {KEY_RIGHT}, -TURN, 0.0F},
                      KeyboardCase{"UpAndLeftTurnWhileMoving", {KEY_UP, KEY_LEFT}, TURN, SPEED},
                      KeyboardCase{"LeftWhileBackingUpTurnsNegative", {KEY_LEFT, KEY_DOWN}, -TURN, -SPEED},
                      KeyboardCase{"RightWhileBackingUpTurnsPositive", {KEY_RIGHT, KEY_DOWN}, TURN, -SPEED},
                      KeyboardCase{"LeftWinsOverRight", {KEY_LEFT, KEY_RIGHT}, TURN, 0.0F}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(KeyboardSteeringTest, MovesTheSoldierByItsVelocity) {
    RomanSoldier *soldier = spawn_soldier(true);
    ASSERT_NE(soldier, nullptr);
    UserInput user;
    user.key_press(KEY_UP);
    engine.iterations(1);
    const Vector3 start = soldier->get_position();

    // Six ticks of 0.5 s are 3 s at SPEED 5, so the soldier moves 15 units along +z, which is
    // forward at heading 0.
    engine.physics_ticks(6, 0.5);

    expect_near(soldier->get_position(), start + Vector3(0, 0, SPEED * 3.0F), 1e-3F);
}

struct AttackKeyCase {
    const char *name;
    Key key;
    const char *body_animation;
    const char *light_animation;
};

void PrintTo(const AttackKeyCase &c, std::ostream *os) {
    *os << c.name;
}

class AttackKeyTest : public test_support::SoldierTest, public ::testing::WithParamInterface<AttackKeyCase> {};

// The attack starts when its key comes up, not when it goes down.
TEST_P(AttackKeyTest, ReleasedKeyStartsTheAttack) {
    const AttackKeyCase &c = GetParam();
    RomanSoldier *soldier = spawn_soldier(true);
    ASSERT_NE(soldier, nullptr);
    UserInput user;
    user.key_press(c.key);
    // Two iterations with the key still down are not enough to start anything: the body stays idle
    // until the key is released.
    engine.iterations(2);
    EXPECT_EQ(body_animation(soldier), "idle");

    user.key_release(c.key);
    engine.iterations(1);

    EXPECT_EQ(body_animation(soldier), c.body_animation);
    EXPECT_EQ(light_animation(soldier), c.light_animation);
}

INSTANTIATE_TEST_SUITE_P(Keys, AttackKeyTest,
                         ::testing::Values(AttackKeyCase{"PrimarySkillSwings", KEY_J, "swing", "light"},
                                           AttackKeyCase{"SecondarySkillSpins", KEY_K, "spinattack", "light2"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(KeyboardSteeringTest, RemoteSoldierIgnoresTheKeyboard) {
    // No local authority, and a player id other than the local one.
    RomanSoldier *soldier = spawn_soldier(false, REMOTE_PLAYER);
    ASSERT_NE(soldier, nullptr);
    UserInput user;
    user.key_press(KEY_UP);
    user.key_press(KEY_LEFT);
    engine.iterations(1);

    engine.physics_ticks(3);

    // Both keys were held, yet the soldier neither moves nor turns from its spawn heading of 0.
    expect_near(soldier->get_velocity(), Vector3());
    EXPECT_EQ(soldier->get_global_rotation().y, 0.0F);
}

// The touch controls' scene on a mobile platform; the window is 1152 x 648, its middle x = 576.
class TouchSteeringTest : public test_support::SoldierTest {
protected:
    void SetUp() override {
        SoldierTest::SetUp();
        // Set before spawn_soldier, so the soldier is created on a mobile platform and gets its
        // touch controls.
        standin::OSAccess::set_feature(OS::get_singleton(), "mobile", true);
        soldier = spawn_soldier(true);
        ASSERT_NE(soldier, nullptr);
        // The camera is the soldier's child node "Camera3D". pitch reads that camera's global X
        // rotation.
        camera = Object::cast_to<Camera3D>(soldier->get_node_or_null("Camera3D"));
        ASSERT_NE(camera, nullptr);
    }

    // In degrees, so it compares directly with REST_PITCH and the limits -70 and -25.
    float pitch() const { return camera->get_global_rotation_degrees().x; }

    RomanSoldier *soldier = nullptr;
    Camera3D *camera = nullptr;
    UserInput user;
};

TEST_F(TouchSteeringTest, OnlyTheLocalSoldierOnAMobilePlatformGetsControls) {
    // Touch controls need local authority plus either the mobile or the ios feature. Each new
    // soldier below gets its own player id.
    EXPECT_TRUE(soldier->get_touch_screen_interface().has_value());
    RomanSoldier *remote = spawn_soldier(false, REMOTE_PLAYER);
    EXPECT_FALSE(remote->get_touch_screen_interface().has_value());

    standin::OSAccess::set_feature(OS::get_singleton(), "mobile", false);
    // The ios feature alone is enough.
    standin::OSAccess::set_feature(OS::get_singleton(), "ios", true);
    EXPECT_TRUE(spawn_soldier(true, REMOTE_PLAYER + 1)->get_touch_screen_interface().has_value());

    standin::OSAccess::set_feature(OS::get_singleton(), "ios", false);
    // With neither feature set, even a local soldier gets no controls.
    EXPECT_FALSE(spawn_soldier(true, REMOTE_PLAYER + 2)->get_touch_screen_interface().has_value());
}

TEST_F(TouchSteeringTest, CameraStartsAtItsRestPitch) {
    EXPECT_NEAR(pitch(), REST_PITCH, 1e-3);
}

// Each frame the pitch moves by 0.05 degree per pixel of the last drag, within [-70, -25], and
// the soldier turns by at most 15 pixels' worth.
TEST_F(TouchSteeringTest, RightDragPitchesTheCameraAndTurnsTheSoldier) {
    // Finger 0 at x 900 is right of the middle (576), so it controls camera pitch and turning.
    user.touch_press(0, Vector2(900, 300));
    user.touch_drag(0, Vector2(100, 800)); // 40 degrees down per frame
    engine.iterations(1);
    engine.physics_ticks(1);
    // -30 - 40 = -70 is already the lower limit, so one tick lands exactly on it.
    EXPECT_NEAR(pitch(), -70.0F, 1e-3);

    user.touch_drag(0, Vector2(100, -400)); // 20 degrees up per frame
    engine.iterations(1);
    // The first sample is taken before any tick under the new drag.
    std::vector<float> pitches{pitch()};
    const float heading = soldier->get_global_rotation().y;
    for (int frame = 0; frame < 4; ++frame) {
        engine.physics_ticks(1);
        pitches.push_back(pitch());
    }

    // Pitch rises 20 degrees a frame and is clamped at -25, so the samples run -70, -50, -30, -25,
    // -25.
    for (std::size_t frame = 1; frame < pitches.size(); ++frame) {
        EXPECT_NEAR(pitches[frame], std::min(pitches[frame - 1] + 20.0F, -25.0F), 1e-3) << "frame " << frame;
    }
    EXPECT_NEAR(pitches.back(), -25.0F, 1e-3);
    // The 100-pixel horizontal drag is capped at 15 pixels, so four ticks turn the soldier by 4 *
    // 15 * TOUCH_TURN_PER_PIXEL.
    EXPECT_NEAR(soldier->get_global_rotation().y, heading + 4.0F * 15.0F * TOUCH_TURN_PER_PIXEL, 1e-4);
}

TEST_F(TouchSteeringTest, SmallHorizontalDragTurnsByItsPixels) {
    user.touch_press(0, Vector2(900, 300));
    // A horizontal-only drag of 6 pixels, under the 15-pixel cap, with no vertical motion to
    // change the pitch.
    user.touch_drag(0, Vector2(-6, 0));
    engine.iterations(1);
    const float heading = soldier->get_global_rotation().y;

    engine.physics_ticks(2);

    // Two ticks at 6 pixels each: 2 * -6 * TOUCH_TURN_PER_PIXEL.
    EXPECT_NEAR(soldier->get_global_rotation().y, heading + 2.0F * -6.0F * TOUCH_TURN_PER_PIXEL, 1e-5);
    EXPECT_NEAR(pitch(), REST_PITCH, 1e-3);
}

// A resting finger keeps its last drag; once it lifts the pitch walks back 2 degrees a frame.
TEST_F(TouchSteeringTest, PitchReturnsToRestOnceNoRightFingerIsHeld) {
    user.touch_press(0, Vector2(900, 300));
    user.touch_drag(0, Vector2(0, -100)); // 5 degrees up per frame
    engine.iterations(1);
    engine.physics_ticks(1);
    const float held = pitch();
    engine.physics_ticks(1);
    // From -30, one tick reaches -25, the upper limit. So held is -25 and the next tick stays
    // there.
    EXPECT_NEAR(pitch(), std::min(held + 5.0F, -25.0F), 1e-3);

    user.touch_release(0);
    engine.iterations(1);
    const float released = pitch();
    engine.physics_ticks(1);
    // Once the finger lifts, one tick moves the pitch from -25 to -27.
    EXPECT_NEAR(pitch(), released - 2.0F, 1e-3);
    // Ten ticks are more than enough: -27, -29, then it stops at -30 rather than passing the rest
    // pitch.
    engine.physics_ticks(10);
    EXPECT_NEAR(pitch(), REST_PITCH, 1e-4);
}

TEST_F(TouchSteeringTest, LeftFingerSteersTowardWhereItMovedFromTheTouchPoint) {
    soldier->rotate_y(0.5F);
    // Finger 1 at x 200 is left of the middle, so it steers movement instead of the camera.
    user.touch_press(1, Vector2(200, 400));
    user.touch_drag(1, Vector2(30, -40)); // displacement (-0.6, 0.8)
    engine.iterations(1);

    engine.physics_ticks(1);

    const Vector3 right = Vector3(1, 0, 0).rotated(Vector3(0, 1, 0), 0.5F);
    // The 50-pixel drag (30, -40) becomes (-0.6, 0.8) along the soldier's right and forward axes
    // at heading 0.5, scaled to the full SPEED.
    expect_near(soldier->get_velocity(), (right * -0.6F + forward_at(0.5F) * 0.8F) * SPEED);

    user.touch_release(1);
    engine.iterations(1);
    engine.physics_ticks(1);
    // Lifting the left finger stops the soldier.
    expect_near(soldier->get_velocity(), Vector3());
}

TEST_F(TouchSteeringTest, KeyboardHasNoEffectWithTouchControls) {
    user.key_press(KEY_UP);
    user.key_press(KEY_LEFT);
    // With touch controls present, neither the movement keys nor a tap on J has any effect across
    // the physics and process frames below.
    user.key_tap(KEY_J);
    engine.iterations(1);

    engine.physics_ticks(2);
    engine.process_frames(1);

    expect_near(soldier->get_velocity(), Vector3());
    EXPECT_EQ(soldier->get_global_rotation().y, 0.0F);
    EXPECT_EQ(body_animation(soldier), "idle");
}

// The attack button sits at the bottom right: x 864..1056, y 360..552.
TEST_F(TouchSteeringTest, TappingTheAttackButtonSwings) {
    // Finger 2 presses at the button's centre (960, 456). Press and release land in the same
    // iteration, which counts as a tap.
    user.touch_press(2, Vector2(960, 456));
    user.touch_release(2);
    engine.iterations(1);

    EXPECT_EQ(body_animation(soldier), "swing");
    EXPECT_EQ(light_animation(soldier), "light");
}

TEST_F(TouchSteeringTest, HoldingTheAttackButtonSpins) {
    user.touch_press(2, Vector2(960, 456));
    // The button's circle fills in about a hundred frames.
    for (int frame = 0; frame < 120 && body_animation(soldier) != "spinattack"; ++frame) {
        engine.iterations(1);
    }

    EXPECT_EQ(body_animation(soldier), "spinattack");
    EXPECT_EQ(light_animation(soldier), "light2");
}

} // namespace
