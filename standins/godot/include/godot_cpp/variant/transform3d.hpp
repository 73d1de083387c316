#pragma once

#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

struct Transform3D {
	Basis basis;
	Vector3 origin;

	constexpr Transform3D() = default;
	constexpr Transform3D(const Basis &p_basis, const Vector3 &p_origin = Vector3()) :
			basis(p_basis), origin(p_origin) {}
	// The three axes (columns) and the origin.
	constexpr Transform3D(const Vector3 &p_x, const Vector3 &p_y, const Vector3 &p_z, const Vector3 &p_origin) :
			basis(p_x, p_y, p_z), origin(p_origin) {}
	// The basis row by row, then the origin: the order of the text format.
	constexpr Transform3D(real_t p_xx, real_t p_xy, real_t p_xz, real_t p_yx, real_t p_yy, real_t p_yz, real_t p_zx, real_t p_zy, real_t p_zz, real_t p_ox, real_t p_oy, real_t p_oz) :
			basis(p_xx, p_xy, p_xz, p_yx, p_yy, p_yz, p_zx, p_zy, p_zz), origin(p_ox, p_oy, p_oz) {}

	Vector3 xform(const Vector3 &p_vector) const {
		return Vector3(basis[0].dot(p_vector) + origin.x, basis[1].dot(p_vector) + origin.y, basis[2].dot(p_vector) + origin.z);
	}
	// The inverse for an orthonormal basis only; affine_inverse().xform() otherwise.
	Vector3 xform_inv(const Vector3 &p_vector) const { return basis.xform_inv(p_vector - origin); }

	// Assumes an orthonormal basis.
	Transform3D inverse() const;
	Transform3D affine_inverse() const;
	Transform3D orthonormalized() const { return Transform3D(basis.orthonormalized(), origin); }

	// Same origin, -Z (or +Z with p_use_model_front) towards p_target.
	Transform3D looking_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false) const;
	void set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);

	// In the parent's axes: the origin moves and turns too.
	Transform3D translated(const Vector3 &p_offset) const { return Transform3D(basis, origin + p_offset); }
	Transform3D rotated(const Vector3 &p_axis, real_t p_angle) const;
	Transform3D scaled(const Vector3 &p_scale) const { return Transform3D(basis.scaled(p_scale), origin * p_scale); }
	// In the transform's own axes: the origin stays for rotation and scale.
	Transform3D translated_local(const Vector3 &p_offset) const { return Transform3D(basis, origin + basis.xform(p_offset)); }
	Transform3D rotated_local(const Vector3 &p_axis, real_t p_angle) const { return Transform3D(basis * Basis(p_axis, p_angle), origin); }
	Transform3D scaled_local(const Vector3 &p_scale) const { return Transform3D(basis.scaled_local(p_scale), origin); }

	Transform3D interpolate_with(const Transform3D &p_transform, real_t p_weight) const;
	bool is_equal_approx(const Transform3D &p_transform) const { return basis.is_equal_approx(p_transform.basis) && origin.is_equal_approx(p_transform.origin); }
	bool is_finite() const { return basis.is_finite() && origin.is_finite(); }

	Transform3D operator*(const Transform3D &p_transform) const { return Transform3D(basis * p_transform.basis, xform(p_transform.origin)); }
	Transform3D &operator*=(const Transform3D &p_transform) { return *this = *this * p_transform; }
	Vector3 operator*(const Vector3 &p_vector) const { return xform(p_vector); }
	bool operator==(const Transform3D &p_transform) const { return basis == p_transform.basis && origin == p_transform.origin; }
};

} // namespace godot
