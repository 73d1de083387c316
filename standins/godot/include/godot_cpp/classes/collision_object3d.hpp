#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shape3d.hpp>

#include <cstdint>
#include <memory>

namespace godot {

namespace standin {
enum class PhysicsObjectKind : uint8_t;
class PhysicsObject;
struct CollisionObjectAccess;
} // namespace standin

// A node with a place in the physics world while it is inside the tree. Its shapes are its
// CollisionShape3D children, placed by their transforms.
class CollisionObject3D : public Node3D {
	GDSTANDIN_ENGINE_CLASS(CollisionObject3D, Node3D)
	friend struct standin::CollisionObjectAccess;

public:
	~CollisionObject3D() override;

	void set_collision_layer(uint32_t p_layer);
	uint32_t get_collision_layer() const { return collision_layer; }
	void set_collision_mask(uint32_t p_mask);
	uint32_t get_collision_mask() const { return collision_mask; }
	// Layers count from 1 to 32.
	void set_collision_layer_value(int32_t p_layer_number, bool p_value);
	bool get_collision_layer_value(int32_t p_layer_number) const;
	void set_collision_mask_value(int32_t p_layer_number, bool p_value);
	bool get_collision_mask_value(int32_t p_layer_number) const;

protected:
	explicit CollisionObject3D(standin::PhysicsObjectKind p_kind);
	static void _bind_methods();
	void _standin_notification(int p_what) override;

	// Engine side (standin::CollisionObjectAccess), called by the physics world.
	// Before each step: takes in changed shapes (the children's, or a resource's size).
	virtual void _standin_before_physics_step();
	// At the start of each physics tick, for the last step's results.
	virtual void _standin_flush_physics_queries() {}
	// Another object left the world (its node left the tree): forget it now.
	virtual void _standin_object_left_world(ObjectID p_object) { (void)p_object; }
	// Takes the CollisionShape3D children in again now.
	void _standin_update_shapes();
	standin::PhysicsObject *_standin_get_physics_object() const { return physics_object.get(); }

	// This object's node transform, set by the physics world, without the move by code that a
	// transform change otherwise is.
	void set_global_transform_from_physics(const Transform3D &p_transform);
	// Reactions to entering and leaving the world, after the object is in or before it is out.
	virtual void _standin_entered_world() {}
	virtual void _standin_leaving_world() {}

private:
	void enter_world();
	void exit_world();

	std::unique_ptr<standin::PhysicsObject> physics_object;
	uint32_t collision_layer = 1;
	uint32_t collision_mask = 1;
	bool syncing_from_physics = false;
};

} // namespace godot
