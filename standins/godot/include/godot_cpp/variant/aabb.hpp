/*
 * Holds an axis-aligned 3D box as a corner position plus a size, with the far corner at position +
 * size. Its methods test points and other boxes against it, grow it to take in a point, and flip a
 * negative size into a positive one. Containment counts every face as inside, while overlap
 * ignores boxes that only touch.
 */
#pragma once

#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// An axis-aligned box; the size is expected to be positive.
struct AABB {
	Vector3 position;
	Vector3 size;

	constexpr AABB() = default;
	constexpr AABB(const Vector3 &p_position, const Vector3 &p_size) :
			position(p_position), size(p_size) {}

	Vector3 get_end() const { return position + size; }
	Vector3 get_center() const { return position + (size * 0.5f); }
	real_t get_volume() const { return size.x * size.y * size.z; }
	// A flat box has no volume: size (2, 0, 3) gives false.
	bool has_volume() const { return size.x > 0 && size.y > 0 && size.z > 0; }

	// Unlike Rect2, the end faces are inside.
	bool has_point(const Vector3 &p_point) const {
		// With position (0, 0, 0) and size (1, 1, 1), the corner (1, 1, 1) is inside.
		return !(p_point.x < position.x || p_point.y < position.y || p_point.z < position.z ||
				p_point.x > position.x + size.x || p_point.y > position.y + size.y || p_point.z > position.z + size.z);
	}
	// Touching faces do not count as intersecting.
	bool intersects(const AABB &p_aabb) const {
		// Boxes spanning x 0..1 and x 1..2 share the face x = 1 and do not intersect.
		return !(position.x >= p_aabb.position.x + p_aabb.size.x || position.x + size.x <= p_aabb.position.x ||
				position.y >= p_aabb.position.y + p_aabb.size.y || position.y + size.y <= p_aabb.position.y ||
				position.z >= p_aabb.position.z + p_aabb.size.z || position.z + size.z <= p_aabb.position.z);
	}
	AABB expand(const Vector3 &p_point) const;
	// The same box with a positive size.
	AABB abs() const {
		// Size (-2, 3, -1) at position (5, 0, 0) becomes position (3, 0, -1) with size (2, 3, 1).
		const Vector3 negative_part(size.x < 0 ? size.x : 0, size.y < 0 ? size.y : 0, size.z < 0 ? size.z : 0);
		return AABB(position + negative_part, size.abs());
	}
	bool is_equal_approx(const AABB &p_aabb) const { return position.is_equal_approx(p_aabb.position) && size.is_equal_approx(p_aabb.size); }

	constexpr bool operator==(const AABB &p_aabb) const = default;
};

// A point already inside leaves the box as it is; box 0..1 on x with a point at x = 3 grows to
// size 3 on x.
inline AABB AABB::expand(const Vector3 &p_point) const {
	Vector3 begin = position;
	Vector3 end = position + size;
	// Treats position as the low corner and position + size as the high one, so the size should
	// already be positive.
	for (int axis = 0; axis < 3; ++axis) {
		begin[axis] = p_point[axis] < begin[axis] ? p_point[axis] : begin[axis];
		end[axis] = p_point[axis] > end[axis] ? p_point[axis] : end[axis];
	}
	return AABB(begin, end - begin);
}

} // namespace godot
