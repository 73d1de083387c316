/*
 * Rotation quaternion with x, y, z as the vector part and w as the scalar part, where a default
 * one is the identity (0, 0, 0, 1). Products compose rotations through the Hamilton product. The
 * length, dot and normalization helpers support the angle queries, and get_angle expects a unit
 * quaternion. Equality is exact per component, so q and -q compare unequal even though they are
 * the same rotation.
 */
#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

struct Quaternion {
	real_t x = 0;
	real_t y = 0;
	real_t z = 0;
	real_t w = 1;

	constexpr Quaternion() = default;
	constexpr Quaternion(real_t p_x, real_t p_y, real_t p_z, real_t p_w) :
			x(p_x), y(p_y), z(p_z), w(p_w) {}
	// The axis must be normalized; a zero axis gives the zero quaternion.
	Quaternion(const Vector3 &p_axis, real_t p_angle);
	// The shortest arc turning p_v0 onto p_v1.
	Quaternion(const Vector3 &p_v0, const Vector3 &p_v1);

	// YXZ Euler angles, the engine's default order.
	static Quaternion from_euler(const Vector3 &p_euler);

	// Indices 0 to 2 pick x, y, z; every other index, negative ones included, falls through to w.
	real_t &operator[](int p_index) { return p_index == 0 ? x : (p_index == 1 ? y : (p_index == 2 ? z : w)); }
	const real_t &operator[](int p_index) const { return p_index == 0 ? x : (p_index == 1 ? y : (p_index == 2 ? z : w)); }

	real_t dot(const Quaternion &p_q) const { return x * p_q.x + y * p_q.y + z * p_q.z + w * p_q.w; }
	real_t length_squared() const { return dot(*this); }
	real_t length() const { return Math::sqrt(length_squared()); }
	// Divides by length() with no zero check, so a zero quaternion yields non-finite components.
	Quaternion normalized() const { return *this / length(); }
	void normalize() { *this = normalized(); }
	bool is_normalized() const { return Math::is_equal_approx(length_squared(), real_t(1), real_t(UNIT_EPSILON)); }
	bool is_equal_approx(const Quaternion &p_q) const;
	bool is_finite() const { return Math::is_finite(x) && Math::is_finite(y) && Math::is_finite(z) && Math::is_finite(w); }
	Quaternion inverse() const;
	real_t angle_to(const Quaternion &p_to) const;
	Vector3 get_axis() const;
	// Assumes a unit quaternion with w = cos(angle / 2): w = 1 gives 0, and w = 0 gives pi.
	real_t get_angle() const { return 2 * Math::acos(w); }
	Vector3 get_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;

	Quaternion slerp(const Quaternion &p_to, real_t p_weight) const;
	Vector3 xform(const Vector3 &p_v) const;
	Vector3 xform_inv(const Vector3 &p_v) const { return inverse().xform(p_v); }

	Quaternion operator*(const Quaternion &p_q) const {
		// Hamilton product, which is not commutative: i * j, that is (1,0,0,0) * (0,1,0,0), gives
		// (0,0,1,0), while j * i gives (0,0,-1,0).
		return Quaternion(w * p_q.x + x * p_q.w + y * p_q.z - z * p_q.y,
				w * p_q.y + y * p_q.w + z * p_q.x - x * p_q.z,
				w * p_q.z + z * p_q.w + x * p_q.y - y * p_q.x,
				w * p_q.w - x * p_q.x - y * p_q.y - z * p_q.z);
	}
	// Multiplies on the right: q *= r stores q * r, not r * q.
	Quaternion &operator*=(const Quaternion &p_q) { return *this = *this * p_q; }
	Quaternion operator+(const Quaternion &p_q) const { return Quaternion(x + p_q.x, y + p_q.y, z + p_q.z, w + p_q.w); }
	Quaternion operator-(const Quaternion &p_q) const { return Quaternion(x - p_q.x, y - p_q.y, z - p_q.z, w - p_q.w); }
	Quaternion operator-() const { return Quaternion(-x, -y, -z, -w); }
	Quaternion operator*(real_t p_s) const { return Quaternion(x * p_s, y * p_s, z * p_s, w * p_s); }
	// Multiplies by the reciprocal, as the engine does (not the same floats as dividing).
	Quaternion operator/(real_t p_s) const { return *this * (1 / p_s); }
	constexpr bool operator==(const Quaternion &p_q) const = default;
};

// Lets the scalar come first; scaling is per component, so both orders give the same result.
inline Quaternion operator*(real_t p_s, const Quaternion &p_q) {
	return p_q * p_s;
}

} // namespace godot
