/*
 * Implements 2D affine transforms stored as three columns: the x axis, the y axis and the origin.
 * Constructors and setters build the axes from rotation, scale and skew, while get_rotation and
 * get_scale read them back. A negative determinant is reported as a negative y scale.
 * affine_inverse and operator* are built on basis_xform and xform.
 */
#include <godot_cpp/variant/transform2d.hpp>

#include <cmath>

namespace godot {

Transform2D::Transform2D(real_t p_rotation, const Vector2 &p_scale, real_t p_skew, const Vector2 &p_position) {
	columns[0] = Vector2(std::cos(p_rotation) * p_scale.x, std::sin(p_rotation) * p_scale.x);
	// Skew turns the y axis further than the x axis; with skew 0 the axes stay perpendicular.
	columns[1] = Vector2(-std::sin(p_rotation + p_skew) * p_scale.y, std::cos(p_rotation + p_skew) * p_scale.y);
	columns[2] = p_position;
}

Transform2D::Transform2D(real_t p_rotation, const Vector2 &p_position) :
		Transform2D(p_rotation, Vector2(1, 1), 0, p_position) {}

real_t Transform2D::get_rotation() const {
	return std::atan2(columns[0].y, columns[0].x);
}

void Transform2D::set_rotation(real_t p_rotation) {
	const Vector2 scale = get_scale();
	// set_rotation_and_scale writes no skew, so any existing skew is lost.
	set_rotation_and_scale(p_rotation, scale);
}

Vector2 Transform2D::get_scale() const {
	const real_t sign = determinant() < 0 ? real_t(-1) : real_t(1);
	return Vector2(columns[0].length(), sign * columns[1].length());
}

void Transform2D::set_rotation_and_scale(real_t p_rotation, const Vector2 &p_scale) {
	columns[0] = Vector2(std::cos(p_rotation) * p_scale.x, std::sin(p_rotation) * p_scale.x);
	columns[1] = Vector2(-std::sin(p_rotation) * p_scale.y, std::cos(p_rotation) * p_scale.y);
}

Transform2D Transform2D::affine_inverse() const {
	const real_t det = determinant();
	// A singular matrix gives the all-zero transform instead of dividing by zero.
	if (det == 0) {
		return Transform2D(Vector2(), Vector2(), Vector2());
	}
	const real_t inverse_det = real_t(1) / det;
	// Inverse of the 2×2 basis: swapped diagonal and negated off-diagonal, divided by the
	// determinant.
	Transform2D inverse(Vector2(columns[1].y, -columns[0].y) * inverse_det, Vector2(-columns[1].x, columns[0].x) * inverse_det,
			Vector2());
	// The new origin is the inverted basis applied to the negated old origin.
	inverse.columns[2] = inverse.basis_xform(-columns[2]);
	return inverse;
}

bool Transform2D::is_equal_approx(const Transform2D &p_other) const {
	return columns[0].is_equal_approx(p_other.columns[0]) && columns[1].is_equal_approx(p_other.columns[1]) &&
			columns[2].is_equal_approx(p_other.columns[2]);
}

Transform2D Transform2D::operator*(const Transform2D &p_other) const {
	return Transform2D(basis_xform(p_other.columns[0]), basis_xform(p_other.columns[1]), xform(p_other.columns[2]));
}

} // namespace godot
