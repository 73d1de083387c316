#pragma once

#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <optional>

namespace godot::standin {

class PhysicsObject;
class PhysicsWorld;

// The engine's motion test for one character over Bullet: push the shapes out of what they
// overlap, then sweep them along the motion and stop p_margin short of the first thing the
// character's mask hits.
class CharacterMotion {
public:
	struct Hit {
		Vector3 position;
		Vector3 normal; // away from the collider
		ObjectID collider;
		int32_t collider_shape_index = 0;
	};
	struct Result {
		Vector3 travel; // with the recovery
		Vector3 remainder;
		std::optional<Hit> hit;
	};

	CharacterMotion(PhysicsWorld &p_world, PhysicsObject &p_mover, float p_margin);

	// Moves r_transform; the mover's Bullet object follows.
	Result move(Transform3D &r_transform, const Vector3 &p_motion);

private:
	Vector3 recover(const Transform3D &p_transform);
	std::optional<Hit> sweep(const Transform3D &p_transform, const Vector3 &p_motion, float &r_fraction);

	PhysicsWorld &world;
	PhysicsObject &mover;
	float margin;
};

} // namespace godot::standin
