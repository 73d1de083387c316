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
		if (l == 0) {
			return Vector3();
		}
		const real_t len = std::sqrt(l);
		return Vector3(x / len, y / len, z / len);
	}
	void normalize() { *this = normalized(); }
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), real_t(1)); }
	real_t distance_to(const Vector3 &p_to) const { return (p_to - *this).length(); }
	real_t distance_squared_to(const Vector3 &p_to) const { return (p_to - *this).length_squared(); }
	constexpr real_t dot(const Vector3 &p_with) const { return x * p_with.x + y * p_with.y + z * p_with.z; }
	constexpr Vector3 cross(const Vector3 &p_with) const {
		return Vector3(y * p_with.z - z * p_with.y, z * p_with.x - x * p_with.z, x * p_with.y - y * p_with.x);
	}
	real_t angle_to(const Vector3 &p_to) const { return std::atan2(cross(p_to).length(), dot(p_to)); }
	// Rotation about a normalized axis (Rodrigues' formula).
	Vector3 rotated(const Vector3 &p_axis, real_t p_angle) const;
	Vector3 lerp(const Vector3 &p_to, real_t p_weight) const { return *this + (p_to - *this) * p_weight; }
	// Spherical interpolation of direction and linear interpolation of length, like the engine.
	Vector3 slerp(const Vector3 &p_to, real_t p_weight) const;
	bool is_equal_approx(const Vector3 &p_v) const {
		return Math::is_equal_approx(x, p_v.x) && Math::is_equal_approx(y, p_v.y) && Math::is_equal_approx(z, p_v.z);
	}
	bool is_zero_approx() const { return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z); }
	Vector3 abs() const { return Vector3(Math::abs(x), Math::abs(y), Math::abs(z)); }

	real_t &operator[](int p_axis) { return p_axis == 0 ? x : (p_axis == 1 ? y : z); }
	const real_t &operator[](int p_axis) const { return p_axis == 0 ? x : (p_axis == 1 ? y : z); }

	constexpr Vector3 operator+(const Vector3 &p_v) const { return Vector3(x + p_v.x, y + p_v.y, z + p_v.z); }
	constexpr Vector3 operator-(const Vector3 &p_v) const { return Vector3(x - p_v.x, y - p_v.y, z - p_v.z); }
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

constexpr Vector3 operator*(real_t p_s, const Vector3 &p_v) {
	return p_v * p_s;
}

inline Vector3 Vector3::rotated(const Vector3 &p_axis, real_t p_angle) const {
	const real_t c = std::cos(p_angle);
	const real_t s = std::sin(p_angle);
	return *this * c + p_axis.cross(*this) * s + p_axis * (p_axis.dot(*this) * (real_t(1) - c));
}

inline Vector3 Vector3::slerp(const Vector3 &p_to, real_t p_weight) const {
	const real_t start_length_sq = length_squared();
	const real_t end_length_sq = p_to.length_squared();
	if (start_length_sq == 0 || end_length_sq == 0) {
		// No direction to rotate from or to.
		return lerp(p_to, p_weight);
	}
	Vector3 axis = cross(p_to);
	const real_t axis_length_sq = axis.length_squared();
	if (axis_length_sq == 0) {
		// Parallel: no unique rotation axis.
		return lerp(p_to, p_weight);
	}
	axis /= std::sqrt(axis_length_sq);
	const real_t start_length = std::sqrt(start_length_sq);
	const real_t result_length = start_length + (std::sqrt(end_length_sq) - start_length) * p_weight;
	const real_t angle = angle_to(p_to);
	return rotated(axis, angle * p_weight) * (result_length / start_length);
}

} // namespace godot
