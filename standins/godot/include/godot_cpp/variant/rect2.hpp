/*
 * Axis-aligned rectangle stored as a corner position plus a size, with the end, center, area and
 * containment all derived from those two fields. Nothing normalizes a negative size.
 */
#pragma once

#include <godot_cpp/variant/vector2.hpp>

namespace godot {

struct Rect2 {
	Vector2 position;
	Vector2 size;

	constexpr Rect2() = default;
	constexpr Rect2(const Vector2 &p_position, const Vector2 &p_size) :
			position(p_position), size(p_size) {}
	constexpr Rect2(real_t p_x, real_t p_y, real_t p_width, real_t p_height) :
			position(p_x, p_y), size(p_width, p_height) {}

	// The end edges are outside, like the engine.
	bool has_point(const Vector2 &p_point) const {
		// Half-open test: with position (0, 0) and size (2, 2), (0, 0) is inside but (2, 1) is
		// not, and a negative size contains no point.
		return p_point.x >= position.x && p_point.y >= position.y && p_point.x < position.x + size.x &&
				p_point.y < position.y + size.y;
	}
	Vector2 get_end() const { return position + size; }
	// Position (1, 1) with size (4, 2) gives center (3, 2).
	Vector2 get_center() const { return position + size * real_t(0.5); }
	real_t get_area() const { return size.x * size.y; }
	bool has_area() const { return size.x > 0 && size.y > 0; }
	constexpr bool operator==(const Rect2 &p_other) const = default;
};

} // namespace godot
