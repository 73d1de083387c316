/*
 * Adds angle, rotation, spherical interpolation and perpendicular helpers to Vector3, with slerp
 * built on rotated and angle_to.
 */
#include <godot_cpp/variant/vector3.hpp>

#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/basis.hpp>

namespace godot {

real_t Vector3::signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const {
	const Vector3 cross_to = cross(p_to);
	const real_t unsigned_angle = Math::atan2(cross_to.length(), dot(p_to));
	// The sign comes from which side of the axis the cross product points; an axis perpendicular
	// to it gives a positive result.
	return cross_to.dot(p_axis) < 0 ? -unsigned_angle : unsigned_angle;
}

// Through Basis, as the engine does: other formulas round differently.
Vector3 Vector3::rotated(const Vector3 &p_axis, real_t p_angle) const {
	return Basis(p_axis, p_angle).xform(*this);
}

Vector3 Vector3::slerp(const Vector3 &p_to, real_t p_weight) const {
	const real_t start_length_sq = length_squared();
	const real_t end_length_sq = p_to.length_squared();
	// Only exact zeros are caught here; tiny vectors still take the rotation path.
	if (start_length_sq == 0.0f || end_length_sq == 0.0f) {
		// No direction to turn from or to.
		return lerp(p_to, p_weight);
	}
	Vector3 axis = cross(p_to);
	const real_t axis_length_sq = axis.length_squared();
	if (axis_length_sq == 0.0f) {
		// Parallel: no unique axis to turn about.
		return lerp(p_to, p_weight);
	}
	axis /= Math::sqrt(axis_length_sq);
	const real_t start_length = Math::sqrt(start_length_sq);
	// Length moves linearly: lengths 1 and 3 at weight 0.5 give 2.
	const real_t result_length = Math::lerp(start_length, Math::sqrt(end_length_sq), p_weight);
	const real_t angle = angle_to(p_to);
	// Rotation keeps the start length, so the result is rescaled by result_length / start_length.
	return rotated(axis, angle * p_weight) * (result_length / start_length);
}

Vector3 Vector3::get_any_perpendicular() const {
	ERR_FAIL_COND_V_MSG(is_zero_approx(), Vector3(0, 0, 0), "The Vector3 must not be zero.");
	// Crossing with the axis of the smallest component avoids a near-parallel pair: (0.1, 5, 2)
	// uses X, and ties go to X.
	const bool closest_to_x = Math::abs(x) <= Math::abs(y) && Math::abs(x) <= Math::abs(z);
	return cross(closest_to_x ? Vector3(1, 0, 0) : Vector3(0, 1, 0)).normalized();
}

} // namespace godot
