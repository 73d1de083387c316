#pragma once

// The engine side of the collision objects and shapes, for the physics layer.

#include <godot_cpp/classes/collision_object3d.hpp>
#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/core/object.hpp>

#include <cstdint>

namespace godot::standin {

struct CollisionObjectAccess {
	static PhysicsObject *physics_object(const CollisionObject3D *p_node) { return p_node->_standin_get_physics_object(); }
	// The node of an object id, when it is a collision object.
	static PhysicsObject *physics_object(ObjectID p_id) {
		const auto *node = Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(p_id));
		return node != nullptr ? node->_standin_get_physics_object() : nullptr;
	}
	static void before_physics_step(CollisionObject3D *p_node) { p_node->_standin_before_physics_step(); }
	static void flush_physics_queries(CollisionObject3D *p_node) { p_node->_standin_flush_physics_queries(); }
	static void object_left_world(CollisionObject3D *p_node, ObjectID p_object) { p_node->_standin_object_left_world(p_object); }
	static void update_shapes(CollisionObject3D *p_node) { p_node->_standin_update_shapes(); }
	static uint64_t shape_revision(const Shape3D &p_shape) { return p_shape._standin_get_revision(); }
};

} // namespace godot::standin
