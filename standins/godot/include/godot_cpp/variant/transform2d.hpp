#pragma once

#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

// A 2D affine transform: columns[0] and columns[1] are the x and y axes, columns[2] the origin.
// Not a Variant type in the stand-in: only C++ code passes it around.
struct Transform2D {
	Vector2 columns[3] = { Vector2(1, 0), Vector2(0, 1), Vector2() };

	constexpr Transform2D() = default;
	constexpr Transform2D(const Vector2 &p_x, const Vector2 &p_y, const Vector2 &p_origin) :
			columns{ p_x, p_y, p_origin } {}
	// Rotation, then scale, as Node2D composes its own transform.
	Transform2D(real_t p_rotation, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_position);
	Transform2D(real_t p_rotation, const Vector2 &p_position);

	Vector2 &operator[](int p_index) { return columns[p_index]; }
	const Vector2 &operator[](int p_index) const { return columns[p_index]; }

	real_t determinant() const { return columns[0].x * columns[1].y - columns[0].y * columns[1].x; }
	Vector2 get_origin() const { return columns[2]; }
	void set_origin(const Vector2 &p_origin) { columns[2] = p_origin; }
	real_t get_rotation() const;
	void set_rotation(real_t p_rotation);
	// The y scale carries the sign of the determinant, as the engine reports a mirrored transform.
	Vector2 get_scale() const;
	void set_rotation_and_scale(real_t p_rotation, const Vector2 &p_scale);

	Vector2 basis_xform(const Vector2 &p_vector) const { return columns[0] * p_vector.x + columns[1] * p_vector.y; }
	Vector2 xform(const Vector2 &p_vector) const { return basis_xform(p_vector) + columns[2]; }
	Transform2D affine_inverse() const;
	bool is_equal_approx(const Transform2D &p_other) const;

	Transform2D operator*(const Transform2D &p_other) const;
	Transform2D &operator*=(const Transform2D &p_other) { return *this = *this * p_other; }
	constexpr bool operator==(const Transform2D &p_other) const {
		return columns[0] == p_other.columns[0] && columns[1] == p_other.columns[1] && columns[2] == p_other.columns[2];
	}
};

} // namespace godot
