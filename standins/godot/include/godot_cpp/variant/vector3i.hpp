/*
 * Integer 3D vector with component-wise arithmetic, explicit conversions to and from the float
 * Vector3, and a squared length computed in 64 bits.
 */
#pragma once

#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>

namespace godot {

struct Vector3i {
	int32_t x = 0;
	int32_t y = 0;
	int32_t z = 0;

	constexpr Vector3i() = default;
	constexpr Vector3i(int32_t p_x, int32_t p_y, int32_t p_z) :
			x(p_x), y(p_y), z(p_z) {}
	// Truncates toward zero, like the engine.
	explicit Vector3i(const Vector3 &p_v) :
			x(static_cast<int32_t>(p_v.x)), y(static_cast<int32_t>(p_v.y)), z(static_cast<int32_t>(p_v.z)) {}

	explicit operator Vector3() const { return Vector3(static_cast<real_t>(x), static_cast<real_t>(y), static_cast<real_t>(z)); }

	// Each component is widened to 64 bits before squaring, so x = 50000 gives 2500000000 without
	// overflowing the 32-bit range.
	int64_t length_squared() const { return int64_t(x) * x + int64_t(y) * y + int64_t(z) * z; }
	Vector3i abs() const { return Vector3i(Math::abs(x), Math::abs(y), Math::abs(z)); }

	constexpr Vector3i operator+(const Vector3i &p_v) const { return Vector3i(x + p_v.x, y + p_v.y, z + p_v.z); }
	constexpr Vector3i operator-(const Vector3i &p_v) const { return Vector3i(x - p_v.x, y - p_v.y, z - p_v.z); }
	constexpr Vector3i operator*(int32_t p_s) const { return Vector3i(x * p_s, y * p_s, z * p_s); }
	constexpr Vector3i operator-() const { return Vector3i(-x, -y, -z); }
	// Defaulted equality compares x, y and z in turn.
	constexpr bool operator==(const Vector3i &p_v) const = default;
};

} // namespace godot
