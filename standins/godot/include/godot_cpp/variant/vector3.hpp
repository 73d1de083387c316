/*
 * 3D vector of real_t components offering arithmetic, lengths, dot and cross products, angles,
 * projection, sliding and interpolation. Operators act per component and return new values.
 * normalize(), rotate() and the compound assignments change this vector in place. Approximate
 * checks go through Math, while == compares all three components exactly.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

struct Vector3 {
	enum Axis {
		AXIS_X,
		AXIS_Y,
		AXIS_Z,
	};

	real_t x = 0;
	real_t y = 0;
	real_t z = 0;

	constexpr Vector3() = default;
	constexpr Vector3(real_t p_x, real_t p_y, real_t p_z) :
			x(p_x), y(p_y), z(p_z) {}

	real_t length() const { return std::sqrt(x * x + y * y + z * z); }
	real_t length_squared() const { return x * x + y * y + z * z; }
	Vector3 normalized() const {
		const real_t l = length_squared();
		// Same zero guard as Vector2: an exactly zero length returns the zero vector instead of
		// dividing.
		if (l == 0) {
			return Vector3();
		}
		const real_t len = std::sqrt(l);
		return Vector3(x / len, y / len, z / len);
	}
	void normalize() { *this = normalized(); }
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), real_t(1), real_t(UNIT_EPSILON)); }
	// Per-component reciprocal, not the opposite vector: (2, 4, 0.5) gives (0.5, 0.25, 2), and a
	// zero component becomes infinity.
	Vector3 inverse() const { return Vector3(1.0f / x, 1.0f / y, 1.0f / z); }
	real_t distance_to(const Vector3 &p_to) const { return (p_to - *this).length(); }
	real_t distance_squared_to(const Vector3 &p_to) const { return (p_to - *this).length_squared(); }
	Vector3 direction_to(const Vector3 &p_to) const { return (p_to - *this).normalized(); }
	constexpr real_t dot(const Vector3 &p_with) const { return x * p_with.x + y * p_with.y + z * p_with.z; }
	// Right-handed: X (1, 0, 0) cross Y (0, 1, 0) gives Z (0, 0, 1), and swapping the operands
	// flips the sign.
	constexpr Vector3 cross(const Vector3 &p_with) const {
		return Vector3(y * p_with.z - z * p_with.y, z * p_with.x - x * p_with.z, x * p_with.y - y * p_with.x);
	}
	// Unsigned angle in [0, pi]; taking atan2 of the cross length and the dot needs neither vector
	// normalized.
	real_t angle_to(const Vector3 &p_to) const { return std::atan2(cross(p_to).length(), dot(p_to)); }
	real_t signed_angle_to(const Vector3 &p_to, const Vector3 &p_axis) const;
	// Basis(p_axis, p_angle).xform(*this): the axis must be normalized.
	Vector3 rotated(const Vector3 &p_axis, real_t p_angle) const;
	// Replaces this vector with rotated(), so the axis must again be normalized.
	void rotate(const Vector3 &p_axis, real_t p_angle) { *this = rotated(p_axis, p_angle); }
	// The weight is not clamped: 0 gives this vector, 1 gives p_to, and values outside
	// extrapolate.
	Vector3 lerp(const Vector3 &p_to, real_t p_weight) const { return *this + (p_to - *this) * p_weight; }
	// Spherical interpolation of direction and linear interpolation of length, like the engine.
	Vector3 slerp(const Vector3 &p_to, real_t p_weight) const;
	// Lands exactly on p_to once it is within p_delta.
	Vector3 move_toward(const Vector3 &p_to, real_t p_delta) const {
		const Vector3 step = p_to - *this;
		const real_t len = step.length();
		// From (0, 0, 0) to (0, 0, 10) with p_delta 4 gives (0, 0, 4). Once within 4 of the target
		// it snaps there, and the CMP_EPSILON test avoids dividing by a near-zero length.
		return len <= p_delta || len < real_t(CMP_EPSILON) ? p_to : *this + step / len * p_delta;
	}
	// A unit vector perpendicular to this one: its cross product with X or, when closer to X, Y.
	Vector3 get_any_perpendicular() const;
	// Removes the part along p_normal, which must be normalized because nothing divides by its
	// length: (1, 1, 0) slid on (0, 1, 0) gives (1, 0, 0).
	Vector3 slide(const Vector3 &p_normal) const { return *this - p_normal * dot(p_normal); }
	// Divides by p_to's squared length, so p_to must be non-zero but need not be normalized: (2,
	// 3, 0) onto (0, 2, 0) gives 6 / 4 = 1.5 times p_to, that is (0, 3, 0).
	Vector3 project(const Vector3 &p_to) const { return p_to * (dot(p_to) / p_to.length_squared()); }
	bool is_equal_approx(const Vector3 &p_v) const {
		return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z); }
	Vector3 abs() const { return Vector3(Math::abs(x), Math::abs(y), Math::abs(z)); }

	// Index 0 is x, 1 is y, and every other index gives z.
	real_t &operator[](int p_axis) { return p_axis == 0 ? x : (p_axis == 1 ? y : z); }
	const real_t &operator[](int p_axis) const { return p_axis == 0 ? x : (p_axis == 1 ? y : z); }

	constexpr Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
	constexpr Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
	// Componentwise product, the same one operator*=(Vector3) stores in place.
	constexpr Vector3 operator*(const Vector3 &p_v) const { return Vector3(x * p_v.x, y * p_v.y, z * p_v.z); }
	constexpr Vector3 operator/(const Vector3 &p_v) const { return Vector3(x / p_v.x, y / p_v.y, z / p_v.z); }
	constexpr Vector3 operator*(real_t p_s) const { return Vector3(x * p_s, y * p_s, z * p_s); }
	constexpr Vector3 operator/(real_t p_s) const { return Vector3(x / p_s, y / p_s, z / p_s); }
	constexpr Vector3 operator-() const { return Vector3(-x, -y, -z); }
	Vector3 &operator+=(const Vector3 &p_v) { return *this = *this + p_v; }
	Vector3 &operator-=(const Vector3 &p_v) { return *this = *this - p_v; }
	Vector3 &operator*=(const Vector3 &p_v) { return *this = *this * p_v; }
	Vector3 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector3 &operator/=(real_t p_s) { return *this = *this / p_s; }
	constexpr bool operator==(const Vector3 &p_v) const = default;
};

// Scalar-first form of the componentwise scale.
constexpr Vector3 operator*(real_t p_s, const Vector3 &p_v) {
	return p_v * p_s;
}

} // namespace godot
