/*
 * Each function copies components one by one. A basis goes across row by row, with basis[i][j]
 * mapped to the same row and column of btMatrix3x3, and comes back the same way.
 */
#pragma once

// Conversions between the engine's maths types and Bullet's.

#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <LinearMath/btTransform.h>

namespace godot::standin {

inline btVector3 to_bullet(const Vector3 &p_vector) {
	return btVector3(p_vector.x, p_vector.y, p_vector.z);
}

inline Vector3 from_bullet(const btVector3 &p_vector) {
	return Vector3(p_vector.x(), p_vector.y(), p_vector.z());
}

// Bullet takes rotations only: the scale is dropped.
inline btTransform to_bullet(const Transform3D &p_transform) {
	// Orthonormalizing drops scale and shear. A basis scaled by 2 comes back with unit axes, so
	// converting the result back does not give the original transform.
	const Basis basis = p_transform.basis.orthonormalized();
	const btMatrix3x3 rotation(basis[0][0], basis[0][1], basis[0][2], basis[1][0], basis[1][1], basis[1][2], basis[2][0],
			basis[2][1], basis[2][2]);
	return btTransform(rotation, to_bullet(p_transform.origin));
}

inline Transform3D from_bullet(const btTransform &p_transform) {
	const btMatrix3x3 &rotation = p_transform.getBasis();
	const Basis basis(rotation[0][0], rotation[0][1], rotation[0][2], rotation[1][0], rotation[1][1], rotation[1][2],
			rotation[2][0], rotation[2][1], rotation[2][2]);
	return Transform3D(basis, from_bullet(p_transform.getOrigin()));
}

} // namespace godot::standin
