#pragma once

#include <godot_cpp/classes/collision_object3d.hpp>

namespace godot {

// The bodies: static, character and rigid.
class PhysicsBody3D : public CollisionObject3D {
	GDSTANDIN_ENGINE_CLASS(PhysicsBody3D, CollisionObject3D)

protected:
	explicit PhysicsBody3D(standin::PhysicsObjectKind p_kind) :
			CollisionObject3D(p_kind) {}
	static void _bind_methods() {}
};

} // namespace godot
