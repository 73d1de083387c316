/*
 * Tests how the Interpolatable mixin, on a bare CharacterBody3D, follows a state reported by
 * another peer. A state enters through apply_remote_state, which refuses values that are not
 * finite or are out of bounds. Each call to interpolatable_physics_process then decides once per
 * waiting message whether to snap, glide, steer or take the remote velocity. The fixture registers
 * RemoteBody, adds one to the engine root and clears the log rate limiter, so each case counts
 * only its own warnings. Parameterised tables cover the Y turn, the snap and steer thresholds and
 * the dropped states; single cases cover the glide, message coalescing and the waiting-message
 * flag.
 */
#include "class_registration.hpp"

#include <gtest/gtest.h>

#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <cmath>
#include <limits>
#include <ostream>

#include "assets/characters/interpolatable.h"
#include "util/log_rate_limiter.h"

namespace {

using namespace godot;

constexpr float MOVEMENT_SPEED = 4.0F;
constexpr float ROTATION_SPEED = 5.0F; // degrees per physics frame
// Radians turned per physics frame: ROTATION_SPEED degrees times roughly π/180, about 0.0873. The
// rotation table builds its expected headings from this value.
constexpr float TURN_STEP = ROTATION_SPEED * 0.017453294F;
// One 60 Hz physics frame. The glide's blend factor t = DELTA / GLIDE_DURATION is then about 1/3
// per frame.
constexpr double DELTA = 1.0 / 60.0;
// The glide's length: the single-precision 0.05 widened.
constexpr double GLIDE_DURATION = static_cast<double>(0.05F);

// A body another peer drives, as the player character is.
class RemoteBody : public CharacterBody3D, public Interpolatable {
    GDCLASS(RemoteBody, CharacterBody3D)

public:
    // Hands Interpolatable this body; the tests then see its position, velocity and rotation
    // change through the mixin's calls.
    RemoteBody() : Interpolatable(this) {}
    // Read by the mixin: steering_toward scales its unit direction by this same value, and
    // ROTATION_SPEED sets TURN_STEP.
    float get_movement_speed() const override { return MOVEMENT_SPEED; }
    float get_rotation_speed() const override { return ROTATION_SPEED; }

protected:
    // GDCLASS registration calls this; the body exposes nothing to the engine.
    static void _bind_methods() {}
};

class InterpolatableTest : public standin::testing::EngineTest {
protected:
    void SetUp() override {
        // Each case sees the lines peers' states cause, as in a process of its own.
        LogRateLimiter::forget_all();
        // RemoteBody must be registered before memnew creates it; the new body is added to the
        // root and kept in body for the case.
        test_support::register_classes<RemoteBody>();
        body = engine.add_to_root(memnew(RemoteBody));
    }

    // A received message, as the player character applies it.
    void receive(const Vector3 &position, const Vector3 &velocity, float rotation = 0.0F) {
        // A failed ASSERT in a helper returns only from the helper, so the calling test goes on.
        // States that are meant to be refused therefore call apply_remote_state directly, not this
        // helper.
        ASSERT_TRUE(body->apply_remote_state(position, velocity, rotation));
    }

    Vector3 steering_toward(const Vector3 &target) const {
        // The velocity expected when the body steers: the unit direction toward the target times
        // MOVEMENT_SPEED. From the origin to (0.3, 0, 0.5) this is about (2.058, 0, 3.430).
        return (target - body->get_position()).normalized() * MOVEMENT_SPEED;
    }

    RemoteBody *body = nullptr;
};

// A start heading, a remote Y heading, and the rotation expected after one
// update_y_rotation_frame; all angles are in radians.
struct RotationCase {
    const char *name;
    Vector3 start_rotation;
    float remote_rotation;
    Vector3 expected_rotation;
};

// Makes gtest print a failing parameter as its case name instead of its bytes.
void PrintTo(const RotationCase &c, std::ostream *os) {
    *os << c.name;
}

class InterpolatableRotationTest : public InterpolatableTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(InterpolatableRotationTest, TurnsOneStepOrTakesTheRemoteRotation) {
    const RotationCase &c = GetParam();
    body->set_global_rotation(c.start_rotation);
    // Set directly, skipping apply_remote_state, so that only the turn step is tested.
    body->set_remote_rotation(c.remote_rotation);

    body->update_y_rotation_frame();

    const Vector3 rotation = body->get_global_rotation();
    // A tolerance of 1e-5 allows for float error from wrapping the angle difference.
    EXPECT_NEAR(rotation.x, c.expected_rotation.x, 1e-5);
    EXPECT_NEAR(rotation.y, c.expected_rotation.y, 1e-5);
    EXPECT_NEAR(rotation.z, c.expected_rotation.z, 1e-5);
}

// Each row turns Y by TURN_STEP the short way round, or, once the gap is smaller than a step, sets
// Y to the remote heading and zeroes X and Z. Going from 3 to -3 gives -6, which wraps to about
// +0.283, so that row turns positive. Each row's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterpolatableRotationTest,
    ::testing::Values(
        // 3.0 - (-3.0) = 6.0 wraps to about -0.283: the short way round is negative.
        RotationCase{"WrapsAcrossPiAndTurnsNegative", {0, -3.0F, 0}, 3.0F, {0, -3.0F - TURN_STEP, 0}},
        RotationCase{"WrapsAcrossMinusPiAndTurnsPositive", {0, 3.0F, 0}, -3.0F, {0, 3.0F + TURN_STEP, 0}},
        RotationCase{"TurnsPositiveByOneStep", {0, 0, 0}, 1.0F, {0, TURN_STEP, 0}},
        RotationCase{"TurnsNegativeByOneStep", {0, 0.5F, 0}, -1.0F, {0, 0.5F - TURN_STEP, 0}},
        // Closer than a step: the remote rotation, with any tilt cleared.
        RotationCase{"TakesTheRemoteRotationAndClearsTilt", {0.3F, 0, 0.2F}, 0.05F, {0, 0.05F, 0}}),
    [](const auto &row) { return std::string(row.param.name); });

// The body starts at the origin. snaps means its position jumps to remote_position; steers means
// its velocity becomes steering_toward, and otherwise it takes remote_velocity.
struct DecisionCase {
    const char *name;
    Vector3 remote_position;
    Vector3 remote_velocity;
    bool snaps;
    bool steers;
};

void PrintTo(const DecisionCase &c, std::ostream *os) {
    *os << c.name;
}

class InterpolatableDecisionTest : public InterpolatableTest, public ::testing::WithParamInterface<DecisionCase> {};

// The squared distances below are exact in single precision: 0.3² + 0.9² = 0.9 and
// 0.05² + 0.0806225762² = 0.009; the neighbours differ by one float step in z.
TEST_P(InterpolatableDecisionTest, DecidesOncePerMessage) {
    const DecisionCase &c = GetParam();
    const Vector3 start = body->get_position();
    receive(c.remote_position, c.remote_velocity);
    // Computed before the frame, from the origin, which is where steering starts.
    const Vector3 expected_velocity = c.steers ? steering_toward(c.remote_position) : c.remote_velocity;

    body->interpolatable_physics_process(DELTA);

    // Rows that do not snap leave the body where it was, so the frame only sets the velocity.
    EXPECT_EQ(body->get_position(), c.snaps ? c.remote_position : start);
    EXPECT_EQ(body->get_velocity(), expected_velocity);
    // The frame clears the waiting-message flag, so a later reset reports false.
    EXPECT_FALSE(body->reset_processed_network_message()) << "the message was decided";
}

// A squared distance of 0.9 or more snaps, whether the body moves or not. Below that, a moving
// body steers, and a resting body steers when the squared distance is beyond 0.009. The same
// position takes the remote velocity unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, InterpolatableDecisionTest,
    ::testing::Values(
        DecisionCase{"SamePositionTakesTheRemoteVelocity", {0, 0, 0}, {2, 0, 1}, false, false},
        DecisionCase{"ExactlyPointNineSnapsAMovingBody", {0.3F, 0, 0.9F}, {1, 0, 0}, true, false},
        DecisionCase{"ExactlyPointNineSnapsABodyAtRest", {0.3F, 0, 0.9F}, {0, 0, 0}, true, false},
        DecisionCase{"JustBelowPointNineSteersAMovingBody", {0.3F, 0, 0.899999917F}, {1, 0, 0}, false, true},
        DecisionCase{"FartherThanTheGlideSteersABodyAtRest", {0.3F, 0, 0.5F}, {0, 0, 0}, false, true},
        DecisionCase{"JustAbovePointZeroZeroNineSteersABodyAtRest", {0.05F, 0, 0.0806225836F}, {0, 0, 0}, false, true}),
    [](const auto &row) { return std::string(row.param.name); });

// This is the exact 0.009 squared distance that the decision table's last row just exceeds; here
// the body glides instead of steering.
TEST_F(InterpolatableTest, RestingRemoteWithinPointZeroZeroNineGlidesStraightFromTheOrigin) {
    const Vector3 remote(0.05F, 0, 0.0806225762F);
    receive(remote, Vector3());

    body->interpolatable_physics_process(DELTA);

    // From the origin the glide is the straight blend p + (remote - p) * t.
    const float t = static_cast<float>(DELTA / GLIDE_DURATION);
    // With p at the origin, the blend reduces to remote * t, so the check can demand exact
    // equality.
    EXPECT_EQ(body->get_position(), remote * t);
    EXPECT_EQ(body->get_velocity(), Vector3());
}

// Start and remote both lie on the x axis, so the float blend matches start + (remote - start) * t
// exactly.
TEST_F(InterpolatableTest, GlideAlongALineThroughTheOriginIsAStraightBlend) {
    const Vector3 start(1, 0, 0);
    const Vector3 remote(1.05F, 0, 0);
    body->set_position(start);
    receive(remote, Vector3());

    body->interpolatable_physics_process(DELTA);

    const float t = static_cast<float>(DELTA / GLIDE_DURATION);
    EXPECT_EQ(body->get_position(), start + (remote - start) * t);
}

TEST_F(InterpolatableTest, GlideLandsOnTheRemotePositionAndStops) {
    const Vector3 remote(2, 0, 0.05F);
    body->set_position(Vector3(2, 0, 0));
    receive(remote, Vector3());

    // The loop stops on the first frame that leaves the position unchanged, or after 10 frames;
    // the check frames < 10 shows the body settled.
    int frames = 0;
    Vector3 previous;
    do {
        previous = body->get_position();
        body->interpolatable_physics_process(DELTA);
        ++frames;
    } while (body->get_position() != previous && frames < 10);

    EXPECT_LT(frames, 10);
    const Vector3 landed = body->get_position();
    // 2.4e-7 is about one float step near 2 (2^-22 ≈ 2.38e-7).
    EXPECT_NEAR(landed.x, remote.x, 2.4e-7);
    EXPECT_NEAR(landed.y, remote.y, 2.4e-7);
    EXPECT_NEAR(landed.z, remote.z, 2.4e-7);
}

TEST_F(InterpolatableTest, GlideOfZeroDurationMovesNothing) {
    body->set_position(Vector3(1, 0, 0));
    body->set_remote_position(Vector3(1, 0, 0.05F));
    // With a duration of 0, linear_interpolate must leave the body at (1, 0, 0). The test calls it
    // directly, with no decision step.
    body->set_linear_interpolate_duration(0.0);

    body->linear_interpolate(DELTA);

    EXPECT_EQ(body->get_position(), Vector3(1, 0, 0));
}

// Only the last message counts. Its position (0, 0, 0) equals the body's, so the body stays put
// and takes the velocity (0, 0, 3); the first message's (5, 0, 5) is never used.
TEST_F(InterpolatableTest, SeveralMessagesBeforeAFrameLeadToOneDecisionOnTheLast) {
    receive(Vector3(5, 0, 5), Vector3(1, 0, 0));
    receive(Vector3(0, 0, 0), Vector3(0, 0, 3));

    body->interpolatable_physics_process(DELTA);

    EXPECT_EQ(body->get_position(), Vector3(0, 0, 0));
    EXPECT_EQ(body->get_velocity(), Vector3(0, 0, 3));
}

// reset_processed_network_message returns whether a message was waiting and clears the flag, so a
// second call returns false.
TEST_F(InterpolatableTest, WaitingMessageIsReportedOnce) {
    EXPECT_FALSE(body->reset_processed_network_message());
    receive(Vector3(1, 0, 0), Vector3());
    EXPECT_TRUE(body->reset_processed_network_message());
    EXPECT_FALSE(body->reset_processed_network_message());
}

// A remote position set without the check still cannot move the body: a distance that is not a
// number keeps it where it is.
TEST_F(InterpolatableTest, DistanceThatIsNotANumberTakesOnlyTheVelocity) {
    body->set_position(Vector3(1, 0, 1));
    body->set_remote_position(Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    body->set_remote_velocity(Vector3(0, 0, 2));
    // false marks the state set above as waiting, just as receive would.
    body->set_processed_latest_network_event(false);

    body->interpolatable_physics_process(DELTA);

    EXPECT_EQ(body->get_position(), Vector3(1, 0, 1));
    EXPECT_EQ(body->get_velocity(), Vector3(0, 0, 2));
}

struct NonFiniteCase {
    const char *name;
    Vector3 position;
    Vector3 velocity;
    float rotation;
};

void PrintTo(const NonFiniteCase &c, std::ostream *os) {
    *os << c.name;
}

class InterpolatableNonFiniteTest : public InterpolatableTest, public ::testing::WithParamInterface<NonFiniteCase> {};

TEST_P(InterpolatableNonFiniteTest, PeerStateThatIsNotFiniteIsDropped) {
    const NonFiniteCase &c = GetParam();
    body->set_position(Vector3(1, 0, 1));

    // A refused state returns false and leaves the remote fields at their zero defaults, so the
    // frame that follows has nothing to apply.
    EXPECT_FALSE(body->apply_remote_state(c.position, c.velocity, c.rotation));
    body->interpolatable_physics_process(DELTA);

    EXPECT_EQ(body->get_position(), Vector3(1, 0, 1));
    EXPECT_EQ(body->get_remote_position(), Vector3());
    EXPECT_EQ(body->get_remote_rotation(), 0.0F);
    // Exactly one warning per case; the limiter reset in SetUp makes this count reliable.
    EXPECT_EQ(engine.count_log_messages("Dropped a remote state that is not finite", "WARNING"), 1u);
}

constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();

// Besides NaN and infinity, any position component beyond 10000, velocity beyond 1000 or rotation
// beyond 100 is refused.
INSTANTIATE_TEST_SUITE_P(Cases, InterpolatableNonFiniteTest,
                         ::testing::Values(NonFiniteCase{"PositionNotANumber", {NOT_A_NUMBER, 0, 0}, {}, 0.0F},
                                           NonFiniteCase{"VelocityInfinite", {}, {0, INFINITE, 0}, 0.0F},
                                           NonFiniteCase{"RotationNotANumber", {}, {}, NOT_A_NUMBER},
                                           NonFiniteCase{"RotationInfinite", {}, {}, -INFINITE},
                                           NonFiniteCase{"PositionBeyondTheBound", {0, 0, -10001.0F}, {}, 0.0F},
                                           NonFiniteCase{"VelocityBeyondTheBound", {}, {1001.0F, 0, 0}, 0.0F},
                                           NonFiniteCase{"RotationBeyondTheBound", {}, {}, 101.0F}),
                         [](const auto &row) { return std::string(row.param.name); });

// A state at the bounds is a state like any other.
TEST_F(InterpolatableTest, PeerStateAtTheBoundsIsTaken) {
    // Magnitudes of exactly 10000, 1000 and 100, negative ones included, are accepted: the bounds
    // are inclusive.
    EXPECT_TRUE(body->apply_remote_state(Vector3(10000.0F, -10000.0F, 0), Vector3(0, 0, -1000.0F), 100.0F));
    EXPECT_EQ(body->get_remote_position(), Vector3(10000.0F, -10000.0F, 0));
    EXPECT_EQ(body->get_remote_velocity(), Vector3(0, 0, -1000.0F));
    EXPECT_EQ(body->get_remote_rotation(), 100.0F);
}

} // namespace
