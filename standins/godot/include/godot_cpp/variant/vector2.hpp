/*
 * 2D vector of real_t components with arithmetic, length, angle and interpolation helpers. Every
 * method returns a new value except normalize() and the compound assignments. Operators act per
 * component, the approximate checks go through Math, and == compares exactly.
 */
#pragma once

#include <godot_cpp/core/math.hpp>

namespace godot {

struct Vector2 {
	enum Axis {
		AXIS_X,
		AXIS_Y,
	};

	real_t x = 0;
	real_t y = 0;

	constexpr Vector2() = default;
	constexpr Vector2(real_t p_x, real_t p_y) :
			x(p_x), y(p_y) {}

	real_t length() const { return std::sqrt(x * x + y * y); }
	real_t length_squared() const { return x * x + y * y; }
	Vector2 normalized() const {
		const real_t l = length_squared();
		// A zero vector stays zero instead of dividing by zero; only an exactly zero length takes
		// this path.
		if (l == 0) {
			return Vector2();
		}
		const real_t len = std::sqrt(l);
		return Vector2(x / len, y / len);
	}
	void normalize() { *this = normalized(); }
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), real_t(1), real_t(UNIT_EPSILON)); }
	real_t distance_to(const Vector2 &p_to) const { return (p_to - *this).length(); }
	real_t distance_squared_to(const Vector2 &p_to) const { return (p_to - *this).length_squared(); }
	real_t dot(const Vector2 &p_with) const { return x * p_with.x + y * p_with.y; }
	real_t cross(const Vector2 &p_with) const { return x * p_with.y - y * p_with.x; }
	real_t angle() const { return std::atan2(y, x); }
	// Signed angle in [-pi, pi] from atan2(cross, dot), positive when p_to lies counterclockwise
	// with x right and y up: (1, 0) to (0, 1) gives pi/2.
	real_t angle_to(const Vector2 &p_to) const { return std::atan2(cross(p_to), dot(p_to)); }
	real_t angle_to_point(const Vector2 &p_to) const { return (p_to - *this).angle(); }
	Vector2 direction_to(const Vector2 &p_to) const { return (p_to - *this).normalized(); }
	// The weight is not clamped: 0 gives this vector, 1 gives p_to, and 2 overshoots past p_to.
	Vector2 lerp(const Vector2 &p_to, real_t p_weight) const { return *this + (p_to - *this) * p_weight; }
	// Lands exactly on p_to once it is within p_delta.
	Vector2 move_toward(const Vector2 &p_to, real_t p_delta) const {
		const Vector2 step = p_to - *this;
		const real_t len = step.length();
		// From (0, 0) to (3, 4) with p_delta 1, len is 5, so the result is (0.6, 0.8). The
		// CMP_EPSILON test also avoids dividing by a near-zero length.
		return len <= p_delta || len < real_t(CMP_EPSILON) ? p_to : *this + step / len * p_delta;
	}
	Vector2 rotated(real_t p_by) const {
		const real_t sine = std::sin(p_by);
		const real_t cosine = std::cos(p_by);
		// Standard rotation matrix: (1, 0) rotated by pi/2 becomes about (0, 1).
		return Vector2(x * cosine - y * sine, x * sine + y * cosine);
	}
	bool is_equal_approx(const Vector2 &p_v) const { return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y); }
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y); }
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y); }
	Vector2 abs() const { return Vector2(Math::abs(x), Math::abs(y)); }
	Vector2 floor() const { return Vector2(std::floor(x), std::floor(y)); }

	// Index 0 is x; any other index gives y.
	real_t &operator[](int p_axis) { return p_axis == 0 ? x : y; }
	const real_t &operator[](int p_axis) const { return p_axis == 0 ? x : y; }

	constexpr Vector2 operator+(const Vector2 &p_v) const { return Vector2(x + p_v.x, y + p_v.y); }
	constexpr Vector2 operator-(const Vector2 &p_v) const { return Vector2(x - p_v.x, y - p_v.y); }
	// Componentwise product, not a dot product: (2, 3) * (4, 5) is (8, 15).
	constexpr Vector2 operator*(const Vector2 &p_v) const { return Vector2(x * p_v.x, y * p_v.y); }
	constexpr Vector2 operator/(const Vector2 &p_v) const { return Vector2(x / p_v.x, y / p_v.y); }
	constexpr Vector2 operator*(real_t p_s) const { return Vector2(x * p_s, y * p_s); }
	constexpr Vector2 operator/(real_t p_s) const { return Vector2(x / p_s, y / p_s); }
	constexpr Vector2 operator-() const { return Vector2(-x, -y); }
	Vector2 &operator+=(const Vector2 &p_v) { return *this = *this + p_v; }
	Vector2 &operator-=(const Vector2 &p_v) { return *this = *this - p_v; }
	Vector2 &operator*=(real_t p_s) { return *this = *this * p_s; }
	Vector2 &operator/=(real_t p_s) { return *this = *this / p_s; }
	constexpr bool operator==(const Vector2 &p_v) const = default;
};

constexpr Vector2 operator*(real_t p_s, const Vector2 &p_v) {
	return p_v * p_s;
}

} // namespace godot
