#pragma once

#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// One collision of a character's move: where it stopped and what it hit. The stand-in records
// one contact per collision.
class KinematicCollision3D : public RefCounted {
	GDSTANDIN_ENGINE_CLASS(KinematicCollision3D, RefCounted)

public:
	struct Data {
		Vector3 travel;
		Vector3 remainder;
		Vector3 position;
		Vector3 normal;
		Vector3 collider_velocity;
		ObjectID collider;
		int32_t collider_shape_index = 0;
	};

	KinematicCollision3D() = default;

	Vector3 get_travel() const { return data.travel; }
	Vector3 get_remainder() const { return data.remainder; }
	real_t get_depth() const { return 0; }
	int32_t get_collision_count() const { return 1; }
	// Out-of-range indices print an engine error and give the empty value.
	Vector3 get_position(int32_t p_collision_index = 0) const;
	Vector3 get_normal(int32_t p_collision_index = 0) const;
	real_t get_angle(int32_t p_collision_index = 0, const Vector3 &p_up_direction = Vector3(0, 1, 0)) const;
	Object *get_local_shape(int32_t p_collision_index = 0) const;
	// nullptr once the collider is freed.
	Object *get_collider(int32_t p_collision_index = 0) const;
	uint64_t get_collider_id(int32_t p_collision_index = 0) const;
	int32_t get_collider_shape_index(int32_t p_collision_index = 0) const;
	Vector3 get_collider_velocity(int32_t p_collision_index = 0) const;

protected:
	static void _bind_methods();

private:
	friend class CharacterBody3D;

	void _standin_set_data(const Data &p_data, ObjectID p_local_shape_owner) {
		data = p_data;
		local_shape_owner = p_local_shape_owner;
	}

	Data data;
	ObjectID local_shape_owner;
};

} // namespace godot
