/*
 * Integer 2D vector of int32 components. Conversions to and from Vector2 are explicit, so
 * truncation never happens silently.
 */
#pragma once

#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace godot {

struct Vector2i {
	int32_t x = 0;
	int32_t y = 0;

	constexpr Vector2i() = default;
	constexpr Vector2i(int32_t p_x, int32_t p_y) :
			x(p_x), y(p_y) {}
	// Truncates toward zero, like the engine.
	explicit Vector2i(const Vector2 &p_v) :
			x(static_cast<int32_t>(p_v.x)), y(static_cast<int32_t>(p_v.y)) {}

	explicit operator Vector2() const { return Vector2(static_cast<real_t>(x), static_cast<real_t>(y)); }

	// Widens to int64 before multiplying, because 46341 squared already exceeds the int32 range.
	int64_t length_squared() const { return int64_t(x) * x + int64_t(y) * y; }
	Vector2i abs() const { return Vector2i(Math::abs(x), Math::abs(y)); }

	// Plain int32 arithmetic with no widening or clamping.
	constexpr Vector2i operator+(const Vector2i &p_v) const { return Vector2i(x + p_v.x, y + p_v.y); }
	constexpr Vector2i operator-(const Vector2i &p_v) const { return Vector2i(x - p_v.x, y - p_v.y); }
	constexpr Vector2i operator*(int32_t p_s) const { return Vector2i(x * p_s, y * p_s); }
	constexpr Vector2i operator-() const { return Vector2i(-x, -y); }
	constexpr bool operator==(const Vector2i &p_v) const = default;
};

} // namespace godot
