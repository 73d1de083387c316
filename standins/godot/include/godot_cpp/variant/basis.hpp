#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/variant/quaternion.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// A 3x3 matrix stored as rows, like the engine: basis[i] is a row, the axes are the columns.
struct Basis {
	Vector3 rows[3] = { Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1) };

	constexpr Basis() = default;
	constexpr Basis(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) :
			rows{ Vector3(p_xx, p_xy, p_xz), Vector3(p_yx, p_yy, p_yz), Vector3(p_zx, p_zy, p_zz) } {}
	// The three axes (columns).
	constexpr Basis(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) :
			rows{ Vector3(p_x_axis.x, p_y_axis.x, p_z_axis.x), Vector3(p_x_axis.y, p_y_axis.y, p_z_axis.y), Vector3(p_x_axis.z, p_y_axis.z, p_z_axis.z) } {}
	// A rotation about a normalized axis.
	Basis(const Vector3 &p_axis, real_t p_angle) { set_axis_angle(p_axis, p_angle); }
	Basis(const Quaternion &p_quaternion) { set_quaternion(p_quaternion); }

	static Basis from_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	static Basis from_scale(const Vector3 &p_scale) { return Basis(p_scale.x, 0, 0, 0, p_scale.y, 0, 0, 0, p_scale.z); }
	// -Z (or +Z with p_use_model_front) towards p_target, Y as close to p_up as it can be.
	static Basis looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	const Vector3 &operator[](int p_row) const { return rows[p_row]; }
	Vector3 &operator[](int p_row) { return rows[p_row]; }

	Vector3 get_column(int p_index) const { return Vector3(rows[0][p_index], rows[1][p_index], rows[2][p_index]); }
	void set_column(int p_index, const Vector3 &p_value) {
		rows[0][p_index] = p_value.x;
		rows[1][p_index] = p_value.y;
		rows[2][p_index] = p_value.z;
	}
	void set_columns(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z) {
		set_column(0, p_x);
		set_column(1, p_y);
		set_column(2, p_z);
	}
	void set(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz) {
		*this = Basis(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz);
	}

	real_t determinant() const {
		return rows[0][0] * (rows[1][1] * rows[2][2] - rows[2][1] * rows[1][2]) -
				rows[1][0] * (rows[0][1] * rows[2][2] - rows[2][1] * rows[0][2]) +
				rows[2][0] * (rows[0][1] * rows[1][2] - rows[1][1] * rows[0][2]);
	}
	Basis transposed() const;
	void transpose() { *this = transposed(); }
	Basis inverse() const;
	void invert() { *this = inverse(); }
	Basis orthonormalized() const;
	void orthonormalize() { *this = orthonormalized(); }

	bool is_orthogonal() const;
	bool is_conformal() const;
	bool is_rotation() const;
	bool is_equal_approx(const Basis &p_basis) const;
	bool is_finite() const { return rows[0].is_finite() && rows[1].is_finite() && rows[2].is_finite(); }

	void set_axis_angle(const Vector3 &p_axis, real_t p_angle);
	void set_quaternion(const Quaternion &p_quaternion);
	// The rotation of an orthonormal basis; get_rotation_quaternion() for one that is scaled.
	Quaternion get_quaternion() const;
	Quaternion get_rotation_quaternion() const;
	operator Quaternion() const { return get_quaternion(); }

	Vector3 get_euler(EulerOrder p_order = EULER_ORDER_YXZ) const;
	void set_euler(const Vector3 &p_euler, EulerOrder p_order = EULER_ORDER_YXZ);
	// The angles of the rotation part of a scaled (or mirrored) basis, the counterpart of get_scale().
	Vector3 get_euler_normalized(EulerOrder p_order = EULER_ORDER_YXZ) const;

	// Rotation in the parent's axes: R * this.
	Basis rotated(const Vector3 &p_axis, real_t p_angle) const { return Basis(p_axis, p_angle) * *this; }
	void rotate(const Vector3 &p_axis, real_t p_angle) { *this = rotated(p_axis, p_angle); }
	// Rotation in the basis' own axes: this * R.
	Basis rotated_local(const Vector3 &p_axis, real_t p_angle) const { return *this * Basis(p_axis, p_angle); }

	// Scaling in the parent's axes: diag(s) * this, each row times its component.
	Basis scaled(const Vector3 &p_scale) const;
	void scale(const Vector3 &p_scale) { *this = scaled(p_scale); }
	// Scaling in the basis' own axes: this * diag(s).
	Basis scaled_local(const Vector3 &p_scale) const;
	void scale_local(const Vector3 &p_scale) { *this = scaled_local(p_scale); }
	// The columns' lengths, negative when the basis mirrors (negative determinant).
	Vector3 get_scale() const;
	Vector3 get_scale_abs() const;

	Basis slerp(const Basis &p_to, real_t p_weight) const;
	Basis lerp(const Basis &p_to, real_t p_weight) const;

	// The dot products of a vector with the columns.
	real_t tdotx(const Vector3 &p_v) const { return rows[0][0] * p_v[0] + rows[1][0] * p_v[1] + rows[2][0] * p_v[2]; }
	real_t tdoty(const Vector3 &p_v) const { return rows[0][1] * p_v[0] + rows[1][1] * p_v[1] + rows[2][1] * p_v[2]; }
	real_t tdotz(const Vector3 &p_v) const { return rows[0][2] * p_v[0] + rows[1][2] * p_v[1] + rows[2][2] * p_v[2]; }

	Vector3 xform(const Vector3 &p_vector) const { return Vector3(rows[0].dot(p_vector), rows[1].dot(p_vector), rows[2].dot(p_vector)); }
	// The transposed product: the inverse for an orthonormal basis only.
	Vector3 xform_inv(const Vector3 &p_vector) const {
		return Vector3((rows[0][0] * p_vector.x) + (rows[1][0] * p_vector.y) + (rows[2][0] * p_vector.z),
				(rows[0][1] * p_vector.x) + (rows[1][1] * p_vector.y) + (rows[2][1] * p_vector.z),
				(rows[0][2] * p_vector.x) + (rows[1][2] * p_vector.y) + (rows[2][2] * p_vector.z));
	}

	Basis operator*(const Basis &p_matrix) const {
		return Basis(p_matrix.tdotx(rows[0]), p_matrix.tdoty(rows[0]), p_matrix.tdotz(rows[0]),
				p_matrix.tdotx(rows[1]), p_matrix.tdoty(rows[1]), p_matrix.tdotz(rows[1]),
				p_matrix.tdotx(rows[2]), p_matrix.tdoty(rows[2]), p_matrix.tdotz(rows[2]));
	}
	Basis &operator*=(const Basis &p_matrix) { return *this = *this * p_matrix; }
	Basis operator*(real_t p_value) const;
	Basis operator+(const Basis &p_matrix) const;
	Basis operator-(const Basis &p_matrix) const;
	bool operator==(const Basis &p_matrix) const { return rows[0] == p_matrix.rows[0] && rows[1] == p_matrix.rows[1] && rows[2] == p_matrix.rows[2]; }
};

} // namespace godot
