#include <godot_cpp/variant/basis.hpp>
#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Math_PI / 2 rounded to real_t, so with float real_t the cosine of this value is a small nonzero
// number rather than 0; the quarter-turn tests depend on that exact value.
constexpr real_t HALF_PI = static_cast<real_t>(Math_PI / 2);

// Checks each component separately against the same 1e-5 tolerance and tags every failure with
// p_what, so a failing case inside a loop can be identified.
void expect_near(const Vector3 &p_actual, const Vector3 &p_expected, const std::string &p_what) {
	EXPECT_NEAR(p_actual.x, p_expected.x, 1e-5f) << p_what;
	EXPECT_NEAR(p_actual.y, p_expected.y, 1e-5f) << p_what;
	EXPECT_NEAR(p_actual.z, p_expected.z, 1e-5f) << p_what;
}

// Compares row by row through the Vector3 overload and appends the row index to the label, giving
// a failure tag such as "turned, row 2".
void expect_near(const Basis &p_actual, const Basis &p_expected, const std::string &p_what) {
	for (int row = 0; row < 3; ++row) {
		expect_near(p_actual[row], p_expected[row], p_what + ", row " + std::to_string(row));
	}
}

// Rows 1 2 3 / 4 5 6 / 7 8 9: every element tells where it came from.
const Basis COUNTING(1, 2, 3, 4, 5, 6, 7, 8, 9);

// COUNTING[0] is the first row (1,2,3), while get_column(0) is the X axis (1,4,7); the
// three-Vector3 constructor takes columns, so passing the columns back rebuilds COUNTING.
TEST(CoreBasis, RowsAreIndexedAndAxesAreColumns) {
	EXPECT_EQ(COUNTING[0], Vector3(1, 2, 3));
	EXPECT_EQ(COUNTING.get_column(0), Vector3(1, 4, 7));
	EXPECT_EQ(Basis(Vector3(1, 4, 7), Vector3(2, 5, 8), Vector3(3, 6, 9)), COUNTING);
	EXPECT_EQ(COUNTING.transposed()[0], Vector3(1, 4, 7));
}

TEST(CoreBasis, ProductAndTransformsFollowTheRows) {
	const Basis swap_xy(0, 1, 0, 1, 0, 0, 0, 0, 1);
	// Row i of A*B is row i of A times B.
	EXPECT_EQ(COUNTING * swap_xy, Basis(2, 1, 3, 5, 4, 6, 8, 7, 9));
	// Multiplying swap_xy on the left swaps COUNTING's first two rows, whereas on the right it
	// swaps the first two columns.
	EXPECT_EQ(swap_xy * COUNTING, Basis(4, 5, 6, 1, 2, 3, 7, 8, 9));
	// xform dots each row with the vector, giving (1+2+3, 4+5+6, 7+8+9) = (6,15,24).
	EXPECT_EQ(COUNTING.xform(Vector3(1, 1, 1)), Vector3(6, 15, 24));
	// xform_inv dots each column instead, as the transpose would: (1+4+7, 2+5+8, 3+6+9) =
	// (12,15,18).
	EXPECT_EQ(COUNTING.xform_inv(Vector3(1, 1, 1)), Vector3(12, 15, 18));
	// Row 3 equals 2 × row 2 − row 1, so the rows are dependent and the determinant is 0.
	EXPECT_FLOAT_EQ(COUNTING.determinant(), 0.0f);
	// Only the diagonal contributes here because the single off-diagonal 1 sits below it: 2 × 3 ×
	// 4 = 24.
	EXPECT_FLOAT_EQ(Basis(2, 0, 0, 0, 3, 0, 1, 0, 4).determinant(), 24.0f);
	// A diagonal inverse takes reciprocals, and powers of two keep them exact enough for
	// EXPECT_EQ.
	EXPECT_EQ(Basis(2, 0, 0, 0, 4, 0, 0, 0, 8).inverse(), Basis(0.5f, 0, 0, 0, 0.25f, 0, 0, 0, 0.125f));
}

TEST(CoreBasis, ScaledActsOnRowsAndScaledLocalOnColumns) {
	// scaled multiplies row i by component i, so row 1 becomes (4,5,6) × 3 = (12,15,18).
	EXPECT_EQ(COUNTING.scaled(Vector3(2, 3, 4)), Basis(2, 4, 6, 12, 15, 18, 28, 32, 36));
	// scaled_local multiplies column j by component j instead, so row 1 becomes (4×2, 5×3, 6×4) =
	// (8,15,24).
	EXPECT_EQ(COUNTING.scaled_local(Vector3(2, 3, 4)), Basis(2, 6, 12, 8, 15, 24, 14, 24, 36));
	// A scaled rotation keeps its axes, so its scale reads back.
	const Basis turned = Basis(Vector3(0, 1, 0), 0.7f).scaled_local(Vector3(2, 3, 4));
	expect_near(turned.get_scale(), Vector3(2, 3, 4), "turned");
}

// get_scale reads the column lengths. When the determinant is negative, the sign goes onto every
// component, so a scale of (-2,3,4) reads back as (-2,-3,-4).
TEST(CoreBasis, GetScaleGivesAMirrorsSignToEveryAxis) {
	EXPECT_EQ(Basis::from_scale(Vector3(2, 3, 4)).get_scale(), Vector3(2, 3, 4));
	EXPECT_EQ(Basis::from_scale(Vector3(-2, 3, 4)).get_scale(), Vector3(-2, -3, -4));
	// With a zero axis the determinant is 0, and the whole scale reads back as zeros rather than
	// (0,3,4).
	EXPECT_EQ(Basis::from_scale(Vector3(0, 3, 4)).get_scale(), Vector3(0, 0, 0)) << "no sign without a determinant";
}

// The columns are processed in order, X, then Y, then Z, each losing its parts along the earlier
// axes before normalizing.
TEST(CoreBasis, OrthonormalizedKeepsXThenTheXyPlane) {
	const Basis skewed(Vector3(2, 0, 0), Vector3(1, 3, 0), Vector3(1, 1, 5));
	// The skewed columns only lean along earlier axes: (1,3,0) minus its X part is (0,3,0), and
	// (1,1,5) minus its X and Y parts is (0,0,5), so the result is exactly the identity.
	EXPECT_EQ(skewed.orthonormalized(), Basis());
	const Basis tilted(Vector3(1, 1, 0), Vector3(0, 2, 0.5f), Vector3(0.1f, 0, 3));
	const Basis result = tilted.orthonormalized();
	expect_near(result.get_column(0), Vector3(1, 1, 0).normalized(), "X keeps its direction");
	EXPECT_TRUE(result.is_rotation());
}

// Rotations by the engine's formula: cos(PI/2) is not 0 in single precision, and its exact value
// lands in the result.
TEST(CoreBasis, AxisAngleUsesSinglePrecisionSineAndCosine) {
	const real_t cosine = std::cos(HALF_PI);
	// Guards the premise of the test, so the expected matrices below really contain a nonzero
	// cosine.
	ASSERT_NE(cosine, 0.0f);
	const Basis quarter(Vector3(0, 0, 1), HALF_PI);
	// A Z rotation has rows (cos, −sin, 0), (sin, cos, 0), (0, 0, 1), with sin(HALF_PI) giving
	// exactly 1.
	EXPECT_EQ(quarter, Basis(cosine, -1, 0, 1, cosine, 0, 0, 0, 1));
	// Rotating X by a quarter turn yields the rotation's first column, cosine included.
	EXPECT_EQ(Vector3(1, 0, 0).rotated(Vector3(0, 0, 1), HALF_PI), Vector3(cosine, 1, 0));
}

// Vector3::rotated must match Basis(axis, angle).xform exactly, not just within a tolerance. The
// cases cover a diagonal unit axis, an off-grid unit axis with a negative angle, and a half turn
// about −Y.
TEST(CoreBasis, Vector3RotatedIsTheBasisTransformToTheBit) {
	const struct {
		Vector3 vector;
		Vector3 axis;
		real_t angle;
	} cases[] = {
		{ Vector3(1, 2, 3), Vector3(0, 1, 0), 0.3f },
		{ Vector3(-4.5f, 0.25f, 7), Vector3(1, 1, 1).normalized(), 2.1f },
		{ Vector3(0.1f, 0.2f, 0.3f), Vector3(0.6f, 0, 0.8f), -1.234f },
		{ Vector3(10, -3, 0.5f), Vector3(0, -1, 0), static_cast<real_t>(Math_PI) },
	};
	for (const auto &[vector, axis, angle] : cases) {
		// Streams the angle so a failure tells which case broke.
		EXPECT_EQ(vector.rotated(axis, angle), Basis(axis, angle).xform(vector)) << angle;
	}
}

// An axis of length 2 is rejected. The constructor leaves the identity and rotated returns the
// vector unchanged, and each call prints the same error, hence two identical texts.
TEST(CoreBasis, RotationAboutAnAxisThatIsNotNormalizedFailsLikeTheEngine) {
	standin::EngineMessageCapture messages;
	standin::set_engine_messages_to_stderr(false);
	EXPECT_EQ(Basis(Vector3(0, 2, 0), 0.5f), Basis());
	EXPECT_EQ(Vector3(1, 0, 0).rotated(Vector3(0, 2, 0), 0.5f), Vector3(1, 0, 0));
	standin::set_engine_messages_to_stderr(true);
	EXPECT_EQ(messages.error_texts(), std::vector<std::string>(2, "The axis Vector3 (0.0, 2.0, 0.0) must be normalized."));
}

TEST(CoreBasis, EulerAnglesRoundTripInEveryOrder) {
	const Vector3 angles[] = { Vector3(0.1f, 0.2f, 0.3f), Vector3(-1.2f, 2.5f, -0.4f), Vector3(1.5f, -3.0f, 3.1f) };
	// Walks the EulerOrder values by integer from XYZ up to ZYX, casting each back to the enum.
	for (int order = EULER_ORDER_XYZ; order <= EULER_ORDER_ZYX; ++order) {
		for (const Vector3 &euler : angles) {
			const EulerOrder euler_order = static_cast<EulerOrder>(order);
			const Basis basis = Basis::from_euler(euler, euler_order);
			const std::string what = "order " + std::to_string(order) + ", x " + std::to_string(euler.x);
			EXPECT_TRUE(basis.is_rotation()) << what;
			// The angles can come back as another triple for the same rotation; the basis cannot.
			expect_near(Basis::from_euler(basis.get_euler(euler_order), euler_order), basis, what);
		}
	}
	// Within (-PI/2, PI/2) for the middle angle the triple itself comes back.
	expect_near(Basis::from_euler(Vector3(0.1f, 0.2f, 0.3f)).get_euler(), Vector3(0.1f, 0.2f, 0.3f), "YXZ");
}

TEST(CoreBasis, YxzIsTheDefaultOrderAndAppliesZThenXThenY) {
	const Vector3 euler(0.4f, -0.7f, 1.1f);
	// Reading the product right to left, Z acts first on a vector, then X, then Y.
	const Basis expected = Basis(Vector3(0, 1, 0), euler.y) * Basis(Vector3(1, 0, 0), euler.x) * Basis(Vector3(0, 0, 1), euler.z);
	EXPECT_EQ(Basis::from_euler(euler), Basis::from_euler(euler, EULER_ORDER_YXZ));
	expect_near(Basis::from_euler(euler), expected, "Y * X * Z");
	const Basis basis = Basis::from_euler(euler);
	EXPECT_EQ(basis.get_euler(), basis.get_euler(EULER_ORDER_YXZ));
}

// Both the ±90° middle angle and the zeroed third angle are compared exactly, so the engine's
// choice of triple is pinned down, not only the rotation.
TEST(CoreBasis, EulerAtNinetyDegreesPutsTheTurnIntoTheFirstAngle) {
	// YXZ with X at ±90°: Y and Z turn about the same line, the engine reports it all as Y.
	for (const real_t x : { HALF_PI, -HALF_PI }) {
		const Basis basis = Basis::from_euler(Vector3(x, 0.3f, 0.2f));
		const Vector3 euler = basis.get_euler();
		EXPECT_EQ(euler.x, x);
		EXPECT_EQ(euler.z, 0.0f);
		// The reported triple differs from the input, yet it must rebuild the same basis.
		expect_near(Basis::from_euler(euler), basis, "same rotation");
	}
	// XYZ with Y at ±90°: all of it goes to X.
	for (const real_t y : { HALF_PI, -HALF_PI }) {
		const Vector3 euler = Basis::from_euler(Vector3(0.3f, y, 0.2f), EULER_ORDER_XYZ).get_euler(EULER_ORDER_XYZ);
		EXPECT_EQ(euler.y, y);
		EXPECT_EQ(euler.z, 0.0f);
	}
}

// A rotation about a single axis must come back as that one angle, even past 90°, with the other
// two components exactly 0.
TEST(CoreBasis, EulerOfAPureRotationIsThatOneAngle) {
	const Vector3 about_x = Basis(Vector3(1, 0, 0), 2.5f).get_euler();
	EXPECT_NEAR(about_x.x, 2.5f, 1e-6f) << "beyond 90°, yet not folded into Y and Z";
	EXPECT_EQ(about_x.y, 0.0f);
	EXPECT_EQ(about_x.z, 0.0f);
	const Vector3 about_y = Basis(Vector3(0, 1, 0), 2.5f).get_euler(EULER_ORDER_XYZ);
	EXPECT_EQ(about_y.x, 0.0f);
	EXPECT_NEAR(about_y.y, 2.5f, 1e-6f);
}

TEST(CoreBasis, LookingAtTurnsMinusZOrTheModelFrontToTheTarget) {
	// With the default arguments −Z turns to the target, so a target straight along −Z gives the
	// identity.
	EXPECT_EQ(Basis::looking_at(Vector3(0, 0, -1)), Basis());
	// For target +X the Z column is minus the normalized target (−1,0,0), Y stays up and X
	// completes the frame as (0,0,1).
	EXPECT_EQ(Basis::looking_at(Vector3(3, 0, 0)), Basis(Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(-1, 0, 0)));
	// With the third argument true, +Z faces the target instead, which flips the X and Z columns.
	EXPECT_EQ(Basis::looking_at(Vector3(3, 0, 0), Vector3(0, 1, 0), true), Basis(Vector3(0, 0, -1), Vector3(0, 1, 0), Vector3(1, 0, 0)));
	const Basis looking = Basis::looking_at(Vector3(1, -2, 3), Vector3(0, 1, 0));
	expect_near(looking.xform(Vector3(0, 0, -1)), Vector3(1, -2, 3).normalized(), "-Z to the target");
	EXPECT_TRUE(looking.is_rotation());
}

// A target parallel to the default up vector prints exactly one warning, yet still yields a
// rotation that sends −Z straight up.
TEST(CoreBasis, LookingAlongTheUpVectorWarnsAndPicksAPerpendicular) {
	standin::EngineMessageCapture messages;
	standin::set_engine_messages_to_stderr(false);
	const Basis looking = Basis::looking_at(Vector3(0, 5, 0));
	standin::set_engine_messages_to_stderr(true);
	ASSERT_EQ(messages.messages().size(), 1U);
	EXPECT_EQ(messages.messages()[0].kind, standin::EngineMessageKind::Warning);
	EXPECT_TRUE(looking.is_rotation());
	expect_near(looking.xform(Vector3(0, 0, -1)), Vector3(0, 1, 0), "-Z up");
}

TEST(CoreBasis, RotationQuaternionIgnoresScaleAndMirror) {
	const Basis turn(Vector3(0, 1, 0), 0.5f);
	const Quaternion expected(Vector3(0, 1, 0), 0.5f);
	EXPECT_TRUE(turn.get_quaternion().is_equal_approx(expected));
	// get_rotation_quaternion drops a uniform scale of 2.
	EXPECT_TRUE(turn.scaled_local(Vector3(2, 2, 2)).get_rotation_quaternion().is_equal_approx(expected));
	// A uniform mirror of −1 on all axes is dropped too, giving the same quaternion.
	EXPECT_TRUE(turn.scaled_local(Vector3(-1, -1, -1)).get_rotation_quaternion().is_equal_approx(expected));
	// Building a Basis from the quaternion must turn X the same way the original rotation does.
	expect_near(Basis(expected).xform(Vector3(1, 0, 0)), turn.xform(Vector3(1, 0, 0)), "back to a basis");
}

TEST(CoreBasis, SlerpTurnsHalfway) {
	// Halfway from the identity to a quarter turn about Y is an eighth turn, within 1e-5.
	const Basis halfway = Basis().slerp(Basis(Vector3(0, 1, 0), HALF_PI), 0.5f);
	expect_near(halfway, Basis(Vector3(0, 1, 0), HALF_PI / 2), "45°");
}

} // namespace
