/*
 * Implements quaternion construction from an axis and angle, from two vectors and from Euler
 * angles. It also implements the operations defined outside the header: inverse, angle, axis,
 * Euler extraction, spherical interpolation and vector rotation. Methods that need a unit
 * quaternion check is_normalized first, report the error and return a fallback value. Euler
 * extraction goes through Basis.
 */
#include <godot_cpp/variant/quaternion.hpp>

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/variant.hpp>

// The engine's formulas, operation by operation (see basis.cpp), with its debug-build checks.

namespace godot {

namespace {

// Builds the shared error text, e.g. "The quaternion (0, 0, 0, 2) must be normalized."; p_which
// supplies its own trailing space.
String not_normalized(const char *p_which, const Quaternion &p_quaternion) {
	return String(p_which) + Variant(p_quaternion).stringify() + " must be normalized.";
}

} // namespace

Quaternion::Quaternion(const Vector3 &p_axis, real_t p_angle) {
	ERR_FAIL_COND_MSG(!p_axis.is_normalized(), "The axis Vector3 " + Variant(p_axis).stringify() + " must be normalized.");
	const real_t d = p_axis.length();
	// A zero-length axis yields the all-zero quaternion instead of dividing by zero.
	if (d == 0) {
		x = 0;
		y = 0;
		z = 0;
		w = 0;
		return;
	}
	const real_t sin_angle = Math::sin(p_angle * 0.5f);
	const real_t cos_angle = Math::cos(p_angle * 0.5f);
	// Dividing by the length rescales a nearly normalized axis. Example: axis (0, 0, 1) and angle
	// pi give sin(pi/2) = 1 and cos(pi/2) = 0, so (0, 0, 1, 0).
	const real_t s = sin_angle / d;
	x = p_axis.x * s;
	y = p_axis.y * s;
	z = p_axis.z * s;
	w = cos_angle;
}

Quaternion::Quaternion(const Vector3 &p_v0, const Vector3 &p_v1) {
	ERR_FAIL_COND_MSG(p_v0.is_zero_approx() || p_v1.is_zero_approx(), "The vectors must not be zero.");
	// Past this the vectors are parallel for single precision.
	constexpr real_t almost_one = 0.99999975f;
	const Vector3 n0 = p_v0.normalized();
	const Vector3 n1 = p_v1.normalized();
	const real_t d = n0.dot(n1);
	// d is the cosine of the angle between the two directions, and beyond almost_one they count as
	// parallel or opposite.
	if (Math::abs(d) > almost_one) {
		if (d >= 0) {
			// Same direction: nothing is assigned here and normalize() is skipped.
			return;
		}
		// Opposite directions: a half-turn (w = 0) about any axis perpendicular to n0, since the
		// cross product would be near zero.
		const Vector3 axis = n0.get_any_perpendicular();
		x = axis.x;
		y = axis.y;
		z = axis.z;
		w = 0;
	} else {
		const Vector3 c = n0.cross(n1);
		// s = 2cos(theta/2) because 2(1 + cos theta) = 4cos²(theta/2), and c/s then has length
		// sin(theta/2). Example: n0 = (1,0,0) and n1 = (0,1,0) give d = 0, s = sqrt 2 and the
		// result (0, 0, 0.707, 0.707).
		const real_t s = Math::sqrt((1.0f + d) * 2.0f);
		const real_t rs = 1.0f / s;
		x = c.x * rs;
		y = c.y * rs;
		z = c.z * rs;
		w = s * 0.5f;
	}
	// Removes the rounding error the formula leaves in the length.
	normalize();
}

Quaternion Quaternion::from_euler(const Vector3 &p_euler) {
	// R = Y(a1).X(a2).Z(a3), a3 being the first rotation.
	const real_t half_a1 = p_euler.y * 0.5f;
	const real_t half_a2 = p_euler.x * 0.5f;
	const real_t half_a3 = p_euler.z * 0.5f;
	const real_t cos_a1 = Math::cos(half_a1);
	const real_t sin_a1 = Math::sin(half_a1);
	const real_t cos_a2 = Math::cos(half_a2);
	const real_t sin_a2 = Math::sin(half_a2);
	const real_t cos_a3 = Math::cos(half_a3);
	const real_t sin_a3 = Math::sin(half_a3);
	// The half-angle product of the Y, X and Z single-axis quaternions, expanded term by term.
	return Quaternion(sin_a1 * cos_a2 * sin_a3 + cos_a1 * sin_a2 * cos_a3,
			sin_a1 * cos_a2 * cos_a3 - cos_a1 * sin_a2 * sin_a3,
			-sin_a1 * sin_a2 * cos_a3 + cos_a1 * cos_a2 * sin_a3,
			sin_a1 * sin_a2 * sin_a3 + cos_a1 * cos_a2 * cos_a3);
}

bool Quaternion::is_equal_approx(const Quaternion &p_q) const {
	return Math::is_equal_approx(x, p_q.x) && Math::is_equal_approx(y, p_q.y) && Math::is_equal_approx(z, p_q.z) && Math::is_equal_approx(w, p_q.w);
}

Quaternion Quaternion::inverse() const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), not_normalized("The quaternion ", *this));
	// For a unit quaternion the conjugate is the inverse.
	return Quaternion(-x, -y, -z, w);
}

real_t Quaternion::angle_to(const Quaternion &p_to) const {
	const real_t d = dot(p_to);
	// Uses cos(theta) = 2·dot² − 1, where dot is cos(theta/2) of the relative rotation. Squaring
	// makes q and −q give the same angle.
	return Math::acos(d * d * 2 - 1);
}

Vector3 Quaternion::get_axis() const {
	// Near the identity, sin(angle/2) is about zero, so the vector part is returned unscaled
	// instead of dividing by a tiny number.
	if (Math::abs(w) > 1 - CMP_EPSILON) {
		return Vector3(x, y, z);
	}
	// Divides by sin(angle/2) = sqrt(1 − w²), which gives a unit axis for a unit quaternion.
	const real_t r = real_t(1) / Math::sqrt(1 - w * w);
	return Vector3(x * r, y * r, z * r);
}

Vector3 Quaternion::get_euler(EulerOrder p_order) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Vector3(0, 0, 0), not_normalized("The quaternion ", *this));
	return Basis(*this).get_euler(p_order);
}

Quaternion Quaternion::slerp(const Quaternion &p_to, real_t p_weight) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), Quaternion(), not_normalized("The start quaternion ", *this));
	ERR_FAIL_COND_V_MSG(!p_to.is_normalized(), Quaternion(), not_normalized("The end quaternion ", p_to));
	Quaternion to1;
	real_t cosom = dot(p_to);
	// The shorter way round.
	if (cosom < 0.0f) {
		cosom = -cosom;
		to1 = -p_to;
	} else {
		to1 = p_to;
	}
	real_t scale0;
	real_t scale1;
	// Example: cosom 0 (rotations 90° apart) with weight 0.5 gives omega = pi/2 and sinom = 1, so
	// both scales are sin(pi/4) ≈ 0.707.
	if ((1.0f - cosom) > real_t(CMP_EPSILON)) {
		const real_t omega = Math::acos(cosom);
		const real_t sinom = Math::sin(omega);
		// The engine takes (1.0 - weight) in double here, and so the sine and the quotient.
		scale0 = static_cast<real_t>(Math::sin((1.0 - p_weight) * omega) / sinom);
		scale1 = Math::sin(p_weight * omega) / sinom;
	} else {
		// Nearly the same rotation: a straight blend is as good and avoids dividing by ~0.
		scale0 = 1.0f - p_weight;
		scale1 = p_weight;
	}
	// The blend is not renormalized here, so the straight-blend branch can return a slightly
	// shorter quaternion.
	return Quaternion(scale0 * x + scale1 * to1.x, scale0 * y + scale1 * to1.y, scale0 * z + scale1 * to1.z, scale0 * w + scale1 * to1.w);
}

Vector3 Quaternion::xform(const Vector3 &p_v) const {
	ERR_FAIL_COND_V_MSG(!is_normalized(), p_v, not_normalized("The quaternion ", *this));
	// The rotation v + 2w(u×v) + 2u×(u×v), applied without building a matrix.
	const Vector3 u(x, y, z);
	const Vector3 uv = u.cross(p_v);
	return p_v + ((uv * w) + u.cross(uv)) * real_t(2);
}

} // namespace godot
