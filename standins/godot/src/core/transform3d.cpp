/*
 * Implements Transform3D operations that combine a Basis with an origin: exact and affine
 * inverses, look-at construction, rotation about the world origin and interpolation. Each inverse
 * applies the inverted basis to the negated origin.
 */
#include <godot_cpp/variant/transform3d.hpp>

#include <godot_cpp/core/error_macros.hpp>

namespace godot {

Transform3D Transform3D::inverse() const {
	// A transpose inverts only an orthonormal basis; affine_inverse uses a full inverse and so
	// also handles scale and shear.
	const Basis inverted = basis.transposed();
	return Transform3D(inverted, inverted.xform(-origin));
}

Transform3D Transform3D::affine_inverse() const {
	const Basis inverted = basis.inverse();
	return Transform3D(inverted, inverted.xform(-origin));
}

Transform3D Transform3D::looking_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) const {
	// Equal origin and target give no direction, so an error is reported and the default
	// Transform3D returned.
	ERR_FAIL_COND_V_MSG(origin.is_equal_approx(p_target), Transform3D(), "The transform's origin and target can't be equal.");
	return Transform3D(Basis::looking_at(p_target - origin, p_up, p_use_model_front), origin);
}

void Transform3D::set_look_at(const Vector3 &p_eye, const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	ERR_FAIL_COND_MSG(p_eye.is_equal_approx(p_target), "The eye and target vectors can't be equal.");
	basis = Basis::looking_at(p_target - p_eye, p_up, p_use_model_front);
	origin = p_eye;
}

Transform3D Transform3D::rotated(const Vector3 &p_axis, real_t p_angle) const {
	const Basis rotation(p_axis, p_angle);
	// The rotation is multiplied on the left, so the origin also turns about the world origin.
	return Transform3D(rotation * basis, rotation.xform(origin));
}

Transform3D Transform3D::interpolate_with(const Transform3D &p_transform, real_t p_weight) const {
	const Vector3 src_scale = basis.get_scale();
	const Quaternion src_rotation = basis.get_rotation_quaternion();
	const Vector3 dst_scale = p_transform.basis.get_scale();
	const Quaternion dst_rotation = p_transform.basis.get_rotation_quaternion();
	// Rotation and scale are blended separately, slerp for one and lerp for the other, so a middle
	// weight does not shrink the basis the way a component-wise blend would.
	Basis interpolated(src_rotation.slerp(dst_rotation, p_weight).normalized());
	// Scale in the basis' own axes, as the engine's set_quaternion_scale does.
	interpolated = interpolated * Basis::from_scale(src_scale.lerp(dst_scale, p_weight));
	return Transform3D(interpolated, origin.lerp(p_transform.origin, p_weight));
}

} // namespace godot
