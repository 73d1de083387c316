/*
 * Checks that the standin's 3D math follows the engine's conventions. Transform3D applies its
 * basis before its origin, and products apply the right-hand side first. inverse and
 * affine_inverse behave differently on scale, and the parent and local variants differ in what
 * they move. Also checked are looking_at, Quaternion against Basis, slerp, the normalization
 * errors, the Vector3 and Vector2 helpers, the scalar Math helpers and AABB bounds. Results that
 * pass through a HALF_PI rotation go through expect_near, because of float rounding. Results with
 * no rounding use exact EXPECT_EQ. Tests that expect an engine error switch stderr off around the
 * failing call and then compare the captured texts.
 */
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/quaternion.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;

namespace {

// Kept as real_t so it passes straight to the Basis and Quaternion constructors without narrowing.
constexpr real_t HALF_PI = static_cast<real_t>(Math_PI / 2);

// Compares each component within 1e-5. p_what labels which check in a test failed.
void expect_near(const Vector3 &p_actual, const Vector3 &p_expected, const std::string &p_what = "") {
	EXPECT_NEAR(p_actual.x, p_expected.x, 1e-5f) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, 1e-5f) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, 1e-5f) << p_what;
}

// Quarter turn about Y, then moved to (1, 2, 3): X goes to -Z.
const Transform3D PLACED(Basis(Vector3(0, 1, 0), HALF_PI), Vector3(1, 2, 3));

TEST(CoreTransform3D, XformAppliesTheBasisThenTheOrigin) {
	// The basis turns (1, 0, 0) to (0, 0, -1). Adding the origin (1, 2, 3) gives (1, 2, 2).
	expect_near(PLACED.xform(Vector3(1, 0, 0)), Vector3(1, 2, 2));
	expect_near(PLACED.xform_inv(PLACED.xform(Vector3(4, -5, 6))), Vector3(4, -5, 6));
	EXPECT_EQ(Transform3D(Basis(), Vector3(1, 2, 3)).xform(Vector3(1, 1, 1)), Vector3(2, 3, 4));
}

TEST(CoreTransform3D, ProductAppliesTheRightHandSideFirst) {
	const Transform3D moved(Basis(), Vector3(10, 0, 0));
	const Vector3 point(1, 2, 3);
	// Both orders are checked, since the two products differ whenever a rotation and an offset are
	// combined.
	expect_near((PLACED * moved).xform(point), PLACED.xform(moved.xform(point)));
	expect_near((moved * PLACED).xform(point), moved.xform(PLACED.xform(point)));
}

// With the basis scaled by 2, only affine_inverse restores the point. inverse gives the right
// answer for an orthonormal basis like PLACED's pure rotation, but not here.
TEST(CoreTransform3D, AffineInverseUndoesScaleWhereInverseCannot) {
	const Transform3D scaled(Basis::from_scale(Vector3(2, 2, 2)), Vector3(1, 0, 0));
	const Vector3 point(1, 2, 3);
	EXPECT_EQ(scaled.affine_inverse().xform(scaled.xform(point)), point);
	EXPECT_NE(scaled.inverse().xform(scaled.xform(point)), point);
	expect_near(PLACED.inverse().xform(PLACED.xform(point)), point, "orthonormal");
}

// translated adds (1, 0, 0) in parent axes: (2, 2, 3). translated_local moves along the
// transform's own X, which is parent -Z: (1, 2, 2). rotated turns the origin about parent Y: (1,
// 2, 3) becomes (3, 2, -1). scaled doubles the origin to (2, 4, 6). The _local forms of rotate and
// scale leave the origin alone.
TEST(CoreTransform3D, ParentAndLocalVariantsDifferInWhatMoves) {
	expect_near(PLACED.translated(Vector3(1, 0, 0)).origin, Vector3(2, 2, 3), "parent axes");
	expect_near(PLACED.translated_local(Vector3(1, 0, 0)).origin, Vector3(1, 2, 2), "own X is parent -Z");
	expect_near(PLACED.rotated(Vector3(0, 1, 0), HALF_PI).origin, Vector3(3, 2, -1), "the origin turns too");
	EXPECT_EQ(PLACED.rotated_local(Vector3(0, 1, 0), HALF_PI).origin, PLACED.origin);
	EXPECT_EQ(PLACED.scaled(Vector3(2, 2, 2)).origin, Vector3(2, 4, 6));
	EXPECT_EQ(PLACED.scaled_local(Vector3(2, 2, 2)).origin, PLACED.origin);
}

// From (1, 1, 1) toward (4, 1, 1), the new basis points its -Z axis along +X. The origin stays
// where it was.
TEST(CoreTransform3D, LookingAtKeepsTheOrigin) {
	const Transform3D eye(Basis(), Vector3(1, 1, 1));
	const Transform3D looking = eye.looking_at(Vector3(4, 1, 1));
	EXPECT_EQ(looking.origin, eye.origin);
	expect_near(looking.basis.xform(Vector3(0, 0, -1)), Vector3(1, 0, 0));

	standin::EngineMessageCapture messages;
	// Stderr is off only around the call expected to fail, and is turned back on before the
	// captured text is compared.
	standin::set_engine_messages_to_stderr(false);
	// When the target equals the origin, looking_at returns the identity transform and raises
	// exactly one error.
	EXPECT_EQ(eye.looking_at(eye.origin), Transform3D());
	standin::set_engine_messages_to_stderr(true);
	EXPECT_EQ(messages.error_texts(), std::vector<std::string>{ "The transform's origin and target can't be equal." });
}

// The axis-angle Quaternion turns a point the same way as the Basis built from the same axis and
// angle. It converts to an approximately equal Basis and gives back its angle and axis. The Euler
// angles also survive a round trip.
TEST(CoreQuaternion, AgreesWithBasis) {
	const Vector3 axis = Vector3(1, 2, 2).normalized();
	const Quaternion turn(axis, 1.3f);
	const Vector3 point(0.5f, -2, 4);
	expect_near(turn.xform(point), Basis(axis, 1.3f).xform(point), "axis-angle");
	EXPECT_TRUE(Basis(turn).is_equal_approx(Basis(axis, 1.3f)));
	EXPECT_NEAR(turn.get_angle(), 1.3f, 1e-5f);
	expect_near(turn.get_axis(), axis, "axis");

	const Vector3 euler(0.3f, -1.1f, 0.6f);
	EXPECT_TRUE(Quaternion::from_euler(euler).is_equal_approx(Basis::from_euler(euler).get_quaternion()));
	expect_near(Quaternion::from_euler(euler).get_euler(), euler, "Euler back");
}

TEST(CoreQuaternion, ProductAppliesTheRightHandSideFirst) {
	const Quaternion about_y(Vector3(0, 1, 0), HALF_PI);
	const Quaternion about_x(Vector3(1, 0, 0), HALF_PI);
	const Vector3 point(0, 0, 1);
	// about_x turns (0, 0, 1) to (0, -1, 0). That point lies on the Y axis, so about_y leaves it
	// there.
	expect_near((about_y * about_x).xform(point), about_y.xform(about_x.xform(point)));
	expect_near((about_y * about_x).xform(point), Vector3(0, -1, 0));
	expect_near(about_y.xform_inv(about_y.xform(point)), point);
}

// Halfway gives half the angle and a quarter of the way gives a quarter of it, so the angle grows
// at a constant rate. Slerping a rotation to itself returns it exactly.
TEST(CoreQuaternion, SlerpTakesTheShortWayAtAConstantRate) {
	const Quaternion from;
	const Quaternion to(Vector3(0, 1, 0), HALF_PI);
	EXPECT_TRUE(from.slerp(to, 0.5f).is_equal_approx(Quaternion(Vector3(0, 1, 0), HALF_PI / 2)));
	EXPECT_TRUE(from.slerp(to, 0.25f).is_equal_approx(Quaternion(Vector3(0, 1, 0), HALF_PI / 4)));
	// -to is the same rotation; the short way is still 45° at the middle.
	const Quaternion middle = from.slerp(-to, 0.5f);
	EXPECT_TRUE(middle.is_equal_approx(Quaternion(Vector3(0, 1, 0), HALF_PI / 2)));
	EXPECT_EQ(from.slerp(from, 0.5f), from);
}

// A quaternion of length 2 makes slerp return the identity and xform return its input unchanged.
// Each call raises one error that prints the components.
TEST(CoreQuaternion, NotNormalizedInputFailsLikeTheEngine) {
	standin::EngineMessageCapture messages;
	standin::set_engine_messages_to_stderr(false);
	const Quaternion long_one(0, 0, 0, 2);
	EXPECT_EQ(long_one.slerp(Quaternion(), 0.5f), Quaternion());
	EXPECT_EQ(long_one.xform(Vector3(1, 2, 3)), Vector3(1, 2, 3));
	standin::set_engine_messages_to_stderr(true);
	EXPECT_EQ(messages.error_texts(),
			(std::vector<std::string>{ "The start quaternion (0, 0, 0, 2) must be normalized.",
					"The quaternion (0, 0, 0, 2) must be normalized." }));
	EXPECT_TRUE(long_one.normalized().is_normalized());
}

// From (1, 0, 0) to (0, 2, 0), the direction turns halfway to 45° and the length blends from 1 to
// 2, giving 1.5.
TEST(CoreVector3, SlerpTurnsTheDirectionAndBlendsTheLength) {
	const Vector3 halfway = Vector3(1, 0, 0).slerp(Vector3(0, 2, 0), 0.5f);
	expect_near(halfway, Vector3(1, 1, 0).normalized() * 1.5f);
	// Without an axis to turn about, it is a straight blend.
	EXPECT_EQ(Vector3(1, 0, 0).slerp(Vector3(3, 0, 0), 0.5f), Vector3(2, 0, 0));
	// From the zero vector the result is a plain blend: a quarter of (0, 4, 0) is (0, 1, 0).
	EXPECT_EQ(Vector3().slerp(Vector3(0, 4, 0), 0.25f), Vector3(0, 1, 0));
}

TEST(CoreVector3, HelpersUsedByTheGameplay) {
	// move_toward steps by at most the given distance: 0 becomes 3. From 9, a step of 3 stops at
	// 10.
	EXPECT_EQ(Vector3(0, 0, 0).move_toward(Vector3(10, 0, 0), 3), Vector3(3, 0, 0));
	EXPECT_EQ(Vector3(9, 0, 0).move_toward(Vector3(10, 0, 0), 3), Vector3(10, 0, 0)) << "never passes the target";
	// The 3D angle_to has no sign. The 2D angle_to is signed, so turning toward (0, -1) gives
	// -HALF_PI.
	EXPECT_FLOAT_EQ(Vector3(1, 0, 0).angle_to(Vector3(0, 0, 5)), HALF_PI);
	// The squared distance is 1 + 4 + 4 = 9.
	EXPECT_FLOAT_EQ(Vector3(1, 2, 2).distance_squared_to(Vector3()), 9.0f);
	EXPECT_TRUE(Vector3(0.6f, 0.8f, 0).is_normalized());
	EXPECT_FALSE(Vector3(NAN, 0, 0).is_finite());
	EXPECT_EQ(Vector2(0, 0).move_toward(Vector2(0, 10), 4), Vector2(0, 4));
	EXPECT_FLOAT_EQ(Vector2(1, 0).angle_to(Vector2(0, 1)), HALF_PI);
	EXPECT_FLOAT_EQ(Vector2(1, 0).angle_to(Vector2(0, -1)), -HALF_PI);
	// The result only has to be perpendicular and of unit length. Its direction is not checked.
	const Vector3 perpendicular = Vector3(0, 3, 0).get_any_perpendicular();
	EXPECT_FLOAT_EQ(perpendicular.dot(Vector3(0, 1, 0)), 0.0f);
	EXPECT_TRUE(perpendicular.is_normalized());
}

TEST(CoreMath, ScalarHelpersFollowTheEngine) {
	// fposmod keeps the result in [0, 3), so -1 becomes 2.
	EXPECT_FLOAT_EQ(Math::fposmod(-1.0f, 3.0f), 2.0f);
	EXPECT_FLOAT_EQ(Math::fposmod(4.0f, 3.0f), 1.0f);
	EXPECT_FLOAT_EQ(Math::wrapf(370.0f, 0.0f, 360.0f), 10.0f);
	EXPECT_FLOAT_EQ(Math::wrapf(-10.0f, 0.0f, 360.0f), 350.0f);
	// wrapf treats the upper bound as excluded, so 360 wraps to 0.
	EXPECT_FLOAT_EQ(Math::wrapf(360.0f, 0.0f, 360.0f), 0.0f);
	// With 0.1 and TAU - 0.1 the short way crosses zero, so the midpoint is 0 and not PI.
	EXPECT_NEAR(Math::lerp_angle(0.1f, static_cast<float>(Math_TAU) - 0.1f, 0.5f), 0.0f, 1e-6f) << "across zero, not the long way";
	EXPECT_FLOAT_EQ(Math::move_toward(1.0f, 5.0f, 3.0f), 4.0f);
	EXPECT_FLOAT_EQ(Math::move_toward(1.0f, 2.0f, 3.0f), 2.0f);
	// acos and asin clamp inputs outside [-1, 1] instead of returning NaN: acos(1.5) is 0,
	// acos(-1.5) is PI, asin(2) is HALF_PI.
	EXPECT_FLOAT_EQ(Math::acos(1.5f), 0.0f);
	EXPECT_FLOAT_EQ(Math::acos(-1.5f), static_cast<float>(Math_PI));
	EXPECT_FLOAT_EQ(Math::asin(2.0f), HALF_PI);
	EXPECT_FLOAT_EQ(Math::rad_to_deg(Math::deg_to_rad(90.0f)), 90.0f);
	// The default tolerance accepts a difference of 1e-6 but not 1e-3. The third argument widens
	// it.
	EXPECT_TRUE(Math::is_equal_approx(1.0f, 1.0f + 1e-6f));
	EXPECT_FALSE(Math::is_equal_approx(1.0f, 1.001f));
	EXPECT_TRUE(Math::is_equal_approx(1.0f, 1.001f, 0.01f));
}

TEST(CoreAabb, EndFacesAreInsideAndTouchingIsNoOverlap) {
	const AABB box(Vector3(0, 0, 0), Vector3(2, 4, 6));
	// has_point includes both the starting corner and the far corner (2, 4, 6).
	EXPECT_TRUE(box.has_point(Vector3(2, 4, 6)));
	EXPECT_TRUE(box.has_point(Vector3(0, 0, 0)));
	EXPECT_FALSE(box.has_point(Vector3(2.001f, 1, 1)));
	EXPECT_EQ(box.get_center(), Vector3(1, 2, 3));
	EXPECT_TRUE(box.intersects(AABB(Vector3(1, 1, 1), Vector3(5, 5, 5))));
	// A box starting at x = 2 only touches the far face, and intersects treats that as no overlap.
	EXPECT_FALSE(box.intersects(AABB(Vector3(2, 0, 0), Vector3(1, 1, 1)))) << "touching faces";
	// A negative size is flipped and the position moved back by it: 1 + (-2) gives -1, with size
	// 2.
	EXPECT_EQ(AABB(Vector3(1, 1, 1), Vector3(-2, 2, 2)).abs(), AABB(Vector3(-1, 1, 1), Vector3(2, 2, 2)));
}

} // namespace
