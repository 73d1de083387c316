/*
 * Exposes one recorded collision to scripts. Each indexed getter takes a collision index, but only
 * index 0 passes its check. Any other index logs an error and returns an empty value: zero, a zero
 * vector or null. Travel, remainder, depth and count are bound without an index.
 */
#include <godot_cpp/classes/kinematic_collision3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>

#include <cmath>

namespace godot {

Vector3 KinematicCollision3D::get_position(int32_t p_collision_index) const {
	// A size of 1 makes 0 the only valid index, so -1 or 1 fail.
	ERR_FAIL_INDEX_V(p_collision_index, 1, Vector3());
	return data.position;
}

Vector3 KinematicCollision3D::get_normal(int32_t p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, 1, Vector3());
	return data.normal;
}

real_t KinematicCollision3D::get_angle(int32_t p_collision_index, const Vector3 &p_up_direction) const {
	ERR_FAIL_INDEX_V(p_collision_index, 1, 0);
	// A zero up vector is rejected with 0. Otherwise the angle is the arc cosine of the dot
	// product. A normal of (0,1,0) with up (0,1,0) gives 0, and (1,0,0) gives pi/2.
	ERR_FAIL_COND_V(p_up_direction == Vector3(), 0);
	return std::acos(data.normal.dot(p_up_direction));
}

Object *KinematicCollision3D::get_local_shape(int32_t p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, 1, nullptr);
	// Resolved through ObjectDB, so it is null when that object no longer exists.
	return ObjectDB::get_instance(local_shape_owner);
}

Object *KinematicCollision3D::get_collider(int32_t p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, 1, nullptr);
	return ObjectDB::get_instance(data.collider);
}

uint64_t KinematicCollision3D::get_collider_id(int32_t p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, 1, 0);
	// Returns the collider's ObjectID as its raw 64-bit value.
	return data.collider;
}

int32_t KinematicCollision3D::get_collider_shape_index(int32_t p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, 1, 0);
	return data.collider_shape_index;
}

Vector3 KinematicCollision3D::get_collider_velocity(int32_t p_collision_index) const {
	ERR_FAIL_INDEX_V(p_collision_index, 1, Vector3());
	return data.collider_velocity;
}

void KinematicCollision3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_travel"), &KinematicCollision3D::get_travel);
	ClassDB::bind_method(D_METHOD("get_remainder"), &KinematicCollision3D::get_remainder);
	ClassDB::bind_method(D_METHOD("get_depth"), &KinematicCollision3D::get_depth);
	ClassDB::bind_method(D_METHOD("get_collision_count"), &KinematicCollision3D::get_collision_count);
	// A default index of 0 lets scripts call without an argument. get_angle also defaults up to
	// (0,1,0).
	ClassDB::bind_method(D_METHOD("get_position", "collision_index"), &KinematicCollision3D::get_position, 0);
	ClassDB::bind_method(D_METHOD("get_normal", "collision_index"), &KinematicCollision3D::get_normal, 0);
	ClassDB::bind_method(D_METHOD("get_angle", "collision_index", "up_direction"), &KinematicCollision3D::get_angle, 0, Vector3(0, 1, 0));
	ClassDB::bind_method(D_METHOD("get_local_shape", "collision_index"), &KinematicCollision3D::get_local_shape, 0);
	ClassDB::bind_method(D_METHOD("get_collider", "collision_index"), &KinematicCollision3D::get_collider, 0);
	ClassDB::bind_method(D_METHOD("get_collider_id", "collision_index"), &KinematicCollision3D::get_collider_id, 0);
	ClassDB::bind_method(D_METHOD("get_collider_shape_index", "collision_index"), &KinematicCollision3D::get_collider_shape_index, 0);
	ClassDB::bind_method(D_METHOD("get_collider_velocity", "collision_index"), &KinematicCollision3D::get_collider_velocity, 0);
}

} // namespace godot
