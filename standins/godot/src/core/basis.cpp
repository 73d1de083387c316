/*
 * Implements the 3×3 matrix operations of Basis: it builds rotations from Euler angles, an axis
 * and angle, a quaternion or a look direction, and reads rotation, scale and Euler angles back.
 * The matrix is stored as three rows, while the axes it maps to are its columns, so scaled() works
 * on rows and scaled_local() on columns. get_rotation_quaternion() and get_euler_normalized()
 * orthonormalize first and turn a mirror into a uniform -1 factor before they decompose.
 * get_quaternion() and slerp() instead require an exact rotation and log an error otherwise.
 */
#include <godot_cpp/variant/basis.hpp>

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cmath>

// The engine's formulas, operation by operation, so that results match it to the last bit in
// single precision. The checks are those of the engine's debug builds.

namespace godot {

namespace {

// Below this distance from ±1 the middle angle of an Euler decomposition counts as ±90°, where
// the other two angles are no longer separable.
constexpr real_t euler_epsilon = 0.00000025f;

// Text of the matrix for error messages, through Variant's stringify.
String basis_text(const Basis &p_basis) {
	return Variant(p_basis).stringify();
}

} // namespace

Basis Basis::from_euler(const Vector3 &p_euler, EulerOrder p_order) {
	Basis basis;
	// set_euler overwrites all nine elements, so the starting identity is not kept.
	basis.set_euler(p_euler, p_order);
	return basis;
}

Basis Basis::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	// A zero target or up vector logs an error and returns the identity.
	ERR_FAIL_COND_V_MSG(p_target.is_zero_approx(), Basis(), "The target vector can't be zero.");
	ERR_FAIL_COND_V_MSG(p_up.is_zero_approx(), Basis(), "The up vector can't be zero.");
	Vector3 v_z = p_target.normalized();
	// By default -Z faces the target; with p_use_model_front +Z does. Example: target (0, 0, -1)
	// and up (0, 1, 0) give v_z (0, 0, 1), v_x = up × v_z = (1, 0, 0) and v_y (0, 1, 0), which is
	// the identity.
	if (!p_use_model_front) {
		v_z = -v_z;
	}
	Vector3 v_x = p_up.cross(v_z);
	// When up is parallel to the target the cross product vanishes, and a perpendicular of up is
	// used as X, so the roll around Z is arbitrary.
	if (v_x.is_zero_approx()) {
		WARN_PRINT("Target and up vectors are colinear. This is not advised as it may cause unwanted rotation around local Z axis.");
		v_x = p_up.get_any_perpendicular();
	}
	v_x.normalize();
	// v_z and v_x are unit and perpendicular, so v_y needs no normalizing.
	const Vector3 v_y = v_z.cross(v_x);
	Basis basis;
	basis.set_columns(v_x, v_y, v_z);
	return basis;
}

Basis Basis::transposed() const {
	return Basis(rows[0][0], rows[1][0], rows[2][0], rows[0][1], rows[1][1], rows[2][1], rows[0][2], rows[1][2], rows[2][2]);
}

Basis Basis::inverse() const {
	// Cofactors over the determinant.
	const auto cofactor = [this](int p_row1, int p_col1, int p_row2, int p_col2) {
		return rows[p_row1][p_col1] * rows[p_row2][p_col2] - rows[p_row1][p_col2] * rows[p_row2][p_col1];
	};
	// co holds the cofactors of the first row, used both in the determinant expansion along row 0
	// and as the first column of the result.
	const real_t co[3] = { cofactor(1, 1, 2, 2), cofactor(1, 2, 2, 0), cofactor(1, 0, 2, 1) };
	const real_t det = rows[0][0] * co[0] + rows[0][1] * co[1] + rows[0][2] * co[2];
	// Only an exact 0 counts as singular, and then an error is logged and the matrix is returned
	// unchanged.
	ERR_FAIL_COND_V(det == 0, *this);
	const real_t s = 1.0f / det;
	// The result is the transposed cofactor matrix times 1/det. Example: diag(2, 4, 5) gives co[0]
	// = 20, det = 40 and the diagonal 20/40, 10/40, 8/40 = 0.5, 0.25, 0.2.
	return Basis(co[0] * s, cofactor(0, 2, 2, 1) * s, cofactor(0, 1, 1, 2) * s,
			co[1] * s, cofactor(0, 0, 2, 2) * s, cofactor(0, 2, 1, 0) * s,
			co[2] * s, cofactor(0, 1, 2, 0) * s, cofactor(0, 0, 1, 1) * s);
}

Basis Basis::orthonormalized() const {
	// Gram-Schmidt over the axes, X first.
	Vector3 x = get_column(0);
	Vector3 y = get_column(1);
	Vector3 z = get_column(2);
	x.normalize();
	// Subtracting the projection on the already unit x makes y perpendicular to it; z then loses
	// its parts along both x and y.
	y = (y - x * (x.dot(y)));
	y.normalize();
	z = (z - x * (x.dot(z)) - y * (y.dot(z)));
	z.normalize();
	Basis result;
	result.set_columns(x, y, z);
	return result;
}

bool Basis::is_orthogonal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	// Only the angles are checked: diag(2, 3, 4) is orthogonal though its axes differ in length.
	return Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_conformal() const {
	const Vector3 x = get_column(0);
	const Vector3 y = get_column(1);
	const Vector3 z = get_column(2);
	const real_t x_len_sq = x.length_squared();
	// Equal axis lengths plus right angles describe a rotation times a uniform scale, mirrored or
	// not.
	return Math::is_equal_approx(x_len_sq, y.length_squared()) && Math::is_equal_approx(x_len_sq, z.length_squared()) &&
			Math::is_zero_approx(x.dot(y)) && Math::is_zero_approx(x.dot(z)) && Math::is_zero_approx(y.dot(z));
}

bool Basis::is_rotation() const {
	// Conformal with determinant 1 means unit axes and no mirror: a uniform scale of 2 has
	// determinant 8, and diag(-1, -1, -1) has -1.
	return is_conformal() && Math::is_equal_approx(determinant(), real_t(1), real_t(UNIT_EPSILON));
}

bool Basis::is_equal_approx(const Basis &p_basis) const {
	return rows[0].is_equal_approx(p_basis.rows[0]) && rows[1].is_equal_approx(p_basis.rows[1]) && rows[2].is_equal_approx(p_basis.rows[2]);
}

void Basis::set_axis_angle(const Vector3 &p_axis, real_t p_angle) {
	// A non-unit axis logs an error and leaves the matrix unchanged.
	ERR_FAIL_COND_MSG(!p_axis.is_normalized(), "The axis Vector3 " + Variant(p_axis).stringify() + " must be normalized.");
	// Rotation about a unit axis: each diagonal element is a² + cos·(1 − a²), and each
	// off-diagonal pair is a product times t plus or minus the third component times sin. Example:
	// axis (0, 0, 1) at 90° gives rows (0, -1, 0), (1, 0, 0), (0, 0, 1), which turns X into Y.
	const Vector3 axis_sq(p_axis.x * p_axis.x, p_axis.y * p_axis.y, p_axis.z * p_axis.z);
	const real_t cosine = Math::cos(p_angle);
	rows[0][0] = axis_sq.x + cosine * (1.0f - axis_sq.x);
	rows[1][1] = axis_sq.y + cosine * (1.0f - axis_sq.y);
	rows[2][2] = axis_sq.z + cosine * (1.0f - axis_sq.z);

	const real_t sine = Math::sin(p_angle);
	const real_t t = 1 - cosine;

	real_t xyzt = p_axis.x * p_axis.y * t;
	real_t zyxs = p_axis.z * sine;
	rows[0][1] = xyzt - zyxs;
	rows[1][0] = xyzt + zyxs;

	xyzt = p_axis.x * p_axis.z * t;
	zyxs = p_axis.y * sine;
	rows[0][2] = xyzt + zyxs;
	rows[2][0] = xyzt - zyxs;

	xyzt = p_axis.y * p_axis.z * t;
	zyxs = p_axis.x * sine;
	rows[1][2] = xyzt - zyxs;
	rows[2][1] = xyzt + zyxs;
}

void Basis::set_quaternion(const Quaternion &p_quaternion) {
	const real_t d = p_quaternion.length_squared();
	// Dividing by the squared length lets a non-unit quaternion still produce a pure rotation.
	const real_t s = 2.0f / d;
	const real_t xs = p_quaternion.x * s, ys = p_quaternion.y * s, zs = p_quaternion.z * s;
	const real_t wx = p_quaternion.w * xs, wy = p_quaternion.w * ys, wz = p_quaternion.w * zs;
	const real_t xx = p_quaternion.x * xs, xy = p_quaternion.x * ys, xz = p_quaternion.x * zs;
	const real_t yy = p_quaternion.y * ys, yz = p_quaternion.y * zs, zz = p_quaternion.z * zs;
	set(1.0f - (yy + zz), xy - wz, xz + wy,
			xy + wz, 1.0f - (xx + zz), yz - wx,
			xz - wy, yz + wx, 1.0f - (xx + yy));
}

Quaternion Basis::get_quaternion() const {
	// Any matrix that is not a rotation logs the error and returns the default quaternion.
	ERR_FAIL_COND_V_MSG(!is_rotation(), Quaternion(), "Basis " + basis_text(*this) + " must be normalized in order to be casted to a Quaternion. Use get_rotation_quaternion() or call orthonormalized() if the Basis contains linearly independent vectors.");
	const real_t trace = rows[0][0] + rows[1][1] + rows[2][2];
	real_t temp[4];
	// A positive trace gives w above 0.5, so s = 2w is far from zero. Example: the identity has
	// trace 3, so s = 2, w = 1 and x, y, z = 0.
	if (trace > 0.0f) {
		real_t s = Math::sqrt(trace + 1.0f);
		temp[3] = (s * 0.5f);
		s = 0.5f / s;
		temp[0] = ((rows[2][1] - rows[1][2]) * s);
		temp[1] = ((rows[0][2] - rows[2][0]) * s);
		temp[2] = ((rows[1][0] - rows[0][1]) * s);
	} else {
		// Otherwise the largest diagonal element picks the component taken from the root, which
		// keeps its argument large; j and k follow cyclically. Example: 180° about X, diag(1, -1,
		// -1), has trace -1, which gives i = 0, s = 2, x = 1 and the rest 0.
		const int i = rows[0][0] < rows[1][1] ? (rows[1][1] < rows[2][2] ? 2 : 1) : (rows[0][0] < rows[2][2] ? 2 : 0);
		const int j = (i + 1) % 3;
		const int k = (i + 2) % 3;
		real_t s = Math::sqrt(rows[i][i] - rows[j][j] - rows[k][k] + 1.0f);
		temp[i] = s * 0.5f;
		s = 0.5f / s;
		temp[3] = (rows[k][j] - rows[j][k]) * s;
		temp[j] = (rows[j][i] + rows[i][j]) * s;
		temp[k] = (rows[k][i] + rows[i][k]) * s;
	}
	return Quaternion(temp[0], temp[1], temp[2], temp[3]);
}

Quaternion Basis::get_rotation_quaternion() const {
	// Orthonormalizing removes scale and skew, so only a rotation and possibly a mirror remain.
	Basis m = orthonormalized();
	if (m.determinant() < 0) {
		// A mirror: the sign goes to the scale, so that a proper rotation remains.
		m.scale(Vector3(-1, -1, -1));
	}
	return m.get_quaternion();
}

Vector3 Basis::get_euler(EulerOrder p_order) const {
	// Each order reads the sine of its middle angle off one element; near ±1 that angle is ±90°
	// and the first angle absorbs the last.
	Vector3 euler;
	switch (p_order) {
		case EULER_ORDER_XYZ: {
			// For XYZ the middle angle is Y and rows[0][2] is its sine; from 1 − euler_epsilon
			// outward the two gimbal branches below apply.
			const real_t sy = rows[0][2];
			if (sy < (1.0f - euler_epsilon)) {
				if (sy > -(1.0f - euler_epsilon)) {
					// A pure Y rotation reads as one angle, as people write it.
					if (rows[1][0] == 0 && rows[0][1] == 0 && rows[1][2] == 0 && rows[2][1] == 0 && rows[1][1] == 1) {
						euler.x = 0;
						// atan2 covers the full circle where asin stops at ±90°: a Y turn of 120°
						// reads as 120° here, while the general branch would give 60° with X and Z
						// at ±180°. The test is exact, so a slightly perturbed Y turn takes the
						// general branch.
						euler.y = std::atan2(rows[0][2], rows[0][0]);
						euler.z = 0;
					} else {
						euler.x = Math::atan2(-rows[1][2], rows[2][2]);
						euler.y = Math::asin(sy);
						euler.z = Math::atan2(-rows[0][1], rows[0][0]);
					}
				} else {
					euler.x = Math::atan2(rows[2][1], rows[1][1]);
					euler.y = static_cast<real_t>(-Math_PI / 2.0f);
					euler.z = 0.0f;
				}
			} else {
				euler.x = Math::atan2(rows[2][1], rows[1][1]);
				euler.y = static_cast<real_t>(Math_PI / 2.0f);
				euler.z = 0.0f;
			}
			return euler;
		}
		case EULER_ORDER_XZY: {
			// For XZY, rows[0][1] is minus the sine of Z, hence asin(-sz), and a value near -1
			// means Z = +90°.
			const real_t sz = rows[0][1];
			if (sz < (1.0f - euler_epsilon)) {
				if (sz > -(1.0f - euler_epsilon)) {
					euler.x = Math::atan2(rows[2][1], rows[1][1]);
					euler.y = Math::atan2(rows[0][2], rows[0][0]);
					euler.z = Math::asin(-sz);
				} else {
					euler.x = -Math::atan2(rows[1][2], rows[2][2]);
					euler.y = 0.0f;
					euler.z = static_cast<real_t>(Math_PI / 2.0f);
				}
			} else {
				euler.x = -Math::atan2(rows[1][2], rows[2][2]);
				euler.y = 0.0f;
				euler.z = static_cast<real_t>(-Math_PI / 2.0f);
			}
			return euler;
		}
		case EULER_ORDER_YXZ: {
			// For YXZ the middle angle is X and rows[1][2] is minus its sine.
			const real_t m12 = rows[1][2];
			if (m12 < (1 - euler_epsilon)) {
				if (m12 > -(1 - euler_epsilon)) {
					// A pure X rotation reads as one angle, as people write it.
					if (rows[1][0] == 0 && rows[0][1] == 0 && rows[0][2] == 0 && rows[2][0] == 0 && rows[0][0] == 1) {
						// As for XYZ, an exact pure X turn is read through atan2 over the full
						// circle instead of asin.
						euler.x = std::atan2(-m12, rows[1][1]);
						euler.y = 0;
						euler.z = 0;
					} else {
						euler.x = std::asin(-m12);
						euler.y = std::atan2(rows[0][2], rows[2][2]);
						euler.z = std::atan2(rows[1][0], rows[1][1]);
					}
				} else {
					euler.x = static_cast<real_t>(Math_PI * 0.5f);
					euler.y = std::atan2(rows[0][1], rows[0][0]);
					euler.z = 0;
				}
			} else {
				euler.x = static_cast<real_t>(-Math_PI * 0.5f);
				euler.y = -std::atan2(rows[0][1], rows[0][0]);
				euler.z = 0;
			}
			return euler;
		}
		case EULER_ORDER_YZX: {
			// For YZX, rows[1][0] is the sine of Z directly.
			const real_t sz = rows[1][0];
			if (sz < (1.0f - euler_epsilon)) {
				if (sz > -(1.0f - euler_epsilon)) {
					euler.x = Math::atan2(-rows[1][2], rows[1][1]);
					euler.y = Math::atan2(-rows[2][0], rows[0][0]);
					euler.z = Math::asin(sz);
				} else {
					euler.x = Math::atan2(rows[2][1], rows[2][2]);
					euler.y = 0.0f;
					euler.z = static_cast<real_t>(-Math_PI / 2.0f);
				}
			} else {
				euler.x = Math::atan2(rows[2][1], rows[2][2]);
				euler.y = 0.0f;
				euler.z = static_cast<real_t>(Math_PI / 2.0f);
			}
			return euler;
		}
		case EULER_ORDER_ZXY: {
			// For ZXY, rows[2][1] is the sine of X directly.
			const real_t sx = rows[2][1];
			if (sx < (1.0f - euler_epsilon)) {
				if (sx > -(1.0f - euler_epsilon)) {
					euler.x = Math::asin(sx);
					euler.y = Math::atan2(-rows[2][0], rows[2][2]);
					euler.z = Math::atan2(-rows[0][1], rows[1][1]);
				} else {
					euler.x = static_cast<real_t>(-Math_PI / 2.0f);
					euler.y = Math::atan2(rows[0][2], rows[0][0]);
					euler.z = 0;
				}
			} else {
				euler.x = static_cast<real_t>(Math_PI / 2.0f);
				euler.y = Math::atan2(rows[0][2], rows[0][0]);
				euler.z = 0;
			}
			return euler;
		}
		case EULER_ORDER_ZYX: {
			// For ZYX, rows[2][0] is minus the sine of Y, so a value near -1 means Y = +90°.
			const real_t sy = rows[2][0];
			if (sy < (1.0f - euler_epsilon)) {
				if (sy > -(1.0f - euler_epsilon)) {
					euler.x = Math::atan2(rows[2][1], rows[2][2]);
					euler.y = Math::asin(-sy);
					euler.z = Math::atan2(rows[1][0], rows[0][0]);
				} else {
					euler.x = 0;
					euler.y = static_cast<real_t>(Math_PI / 2.0f);
					euler.z = -Math::atan2(rows[0][1], rows[1][1]);
				}
			} else {
				euler.x = 0;
				euler.y = static_cast<real_t>(-Math_PI / 2.0f);
				euler.z = -Math::atan2(rows[0][1], rows[1][1]);
			}
			return euler;
		}
	}
	// Reached only for a value outside the six orders; it logs an error and returns a zero vector.
	ERR_FAIL_V_MSG(Vector3(), "Invalid parameter for get_euler(order)");
}

void Basis::set_euler(const Vector3 &p_euler, EulerOrder p_order) {
	real_t c = Math::cos(p_euler.x);
	real_t s = Math::sin(p_euler.x);
	// Each factor is a rotation about one axis. The letters of the order name the product from
	// left to right, so for XYZ a vector is turned about Z first, then Y, then X.
	const Basis xmat(1, 0, 0, 0, c, -s, 0, s, c);
	c = Math::cos(p_euler.y);
	s = Math::sin(p_euler.y);
	const Basis ymat(c, 0, s, 0, 1, 0, -s, 0, c);
	c = Math::cos(p_euler.z);
	s = Math::sin(p_euler.z);
	const Basis zmat(c, -s, 0, s, c, 0, 0, 0, 1);

	// The products associate as the engine writes them, which decides the last bits.
	switch (p_order) {
		case EULER_ORDER_XYZ:
			*this = xmat * (ymat * zmat);
			return;
		case EULER_ORDER_XZY:
			*this = xmat * zmat * ymat;
			return;
		case EULER_ORDER_YXZ:
			*this = ymat * xmat * zmat;
			return;
		case EULER_ORDER_YZX:
			*this = ymat * zmat * xmat;
			return;
		case EULER_ORDER_ZXY:
			*this = zmat * xmat * ymat;
			return;
		case EULER_ORDER_ZYX:
			*this = zmat * ymat * xmat;
			return;
	}
	// An unknown order logs an error and leaves the matrix unchanged.
	ERR_FAIL_MSG("Invalid Euler order parameter.");
}

Basis Basis::scaled(const Vector3 &p_scale) const {
	Basis result = *this;
	// Scaling the rows scales along the parent's axes, while scaled_local multiplies on the right
	// and scales the columns. Example: for a 90° turn about Z, scaled((2, 1, 1)) stretches the Y
	// axis column to (-2, 0, 0), and scaled_local((2, 1, 1)) stretches the X axis column to (0, 2,
	// 0).
	result.rows[0] *= p_scale.x;
	result.rows[1] *= p_scale.y;
	result.rows[2] *= p_scale.z;
	return result;
}

Basis Basis::scaled_local(const Vector3 &p_scale) const {
	return *this * from_scale(p_scale);
}

Vector3 Basis::get_scale_abs() const {
	// Column lengths, so never negative and blind to mirrors.
	return Vector3(get_column(0).length(), get_column(1).length(), get_column(2).length());
}

Vector3 Basis::get_scale() const {
	// The engine's convention for mirrors: the sign goes to the scale, the rest is a rotation.
	const real_t det = determinant();
	// Example: diag(-2, 3, 4) has determinant -24, so the scale reads (-2, -3, -4), with the sign
	// on all three components. A singular matrix gives a zero scale.
	const real_t det_sign = det == 0 ? 0.0f : (det < 0 ? -1.0f : 1.0f);
	return get_scale_abs() * det_sign;
}

Vector3 Basis::get_euler_normalized(EulerOrder p_order) const {
	// The same reduction as get_rotation_quaternion(): scale and skew go, and a mirror becomes a
	// uniform -1.
	Basis rotation = orthonormalized();
	if (rotation.determinant() < 0) {
		rotation.scale(Vector3(-1, -1, -1)); // a proper rotation, so that Euler angles exist
	}
	return rotation.get_euler(p_order);
}

Basis Basis::slerp(const Basis &p_to, real_t p_weight) const {
	// Both ends go through get_quaternion(), so each must pass is_rotation() or an error is
	// logged. The rotation is interpolated on the quaternions, then each row is scaled by a linear
	// blend of the two ends' row lengths.
	const Quaternion from = get_quaternion();
	const Quaternion to = p_to.get_quaternion();
	Basis result(from.slerp(to, p_weight));
	result.rows[0] *= Math::lerp(rows[0].length(), p_to.rows[0].length(), p_weight);
	result.rows[1] *= Math::lerp(rows[1].length(), p_to.rows[1].length(), p_weight);
	result.rows[2] *= Math::lerp(rows[2].length(), p_to.rows[2].length(), p_weight);
	return result;
}

Basis Basis::lerp(const Basis &p_to, real_t p_weight) const {
	Basis result;
	for (int i = 0; i < 3; ++i) {
		// An element-wise blend, so the result is generally not a rotation: halfway between the
		// identity and its negation is the zero matrix.
		result.rows[i] = rows[i].lerp(p_to.rows[i], p_weight);
	}
	return result;
}

Basis Basis::operator*(real_t p_value) const {
	Basis result = *this;
	for (Vector3 &row : result.rows) {
		row *= p_value;
	}
	return result;
}

Basis Basis::operator+(const Basis &p_matrix) const {
	Basis result = *this;
	for (int i = 0; i < 3; ++i) {
		result.rows[i] += p_matrix.rows[i];
	}
	return result;
}

Basis Basis::operator-(const Basis &p_matrix) const {
	Basis result = *this;
	for (int i = 0; i < 3; ++i) {
		result.rows[i] -= p_matrix.rows[i];
	}
	return result;
}

} // namespace godot
