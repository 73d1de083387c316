#pragma once

#include "collision_rules.hpp"

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/transform3d.hpp>

#include <memory>
#include <vector>

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btConvexShape;
class btEmptyShape;
class btRigidBody;
class btTransform;

namespace godot {
class CollisionObject3D;
}

namespace godot::standin {

class PhysicsWorld;

// One collision object of the Bullet world, owned by its node: the Bullet object, the shapes
// built from the node's CollisionShape3D children and the filter data the world matches pairs
// with. Main thread only.
class PhysicsObject {
public:
	struct ShapePart {
		Ref<Shape3D> shape;
		Transform3D transform; // relative to the owner
	};
	// A built shape with its place on the owner, for sweeps.
	struct ConvexPart {
		const btConvexShape *shape = nullptr;
		Transform3D transform;
	};

	PhysicsObject(CollisionObject3D *p_owner, PhysicsObjectKind p_kind);
	~PhysicsObject();
	PhysicsObject(const PhysicsObject &) = delete;
	PhysicsObject &operator=(const PhysicsObject &) = delete;

	CollisionObject3D *get_owner() const { return owner; }
	ObjectID get_owner_id() const { return owner_id; }
	static PhysicsObject *from_bullet(const btCollisionObject *p_object);

	const CollisionFilter &get_filter() const { return filter; }
	PhysicsObjectKind get_kind() const { return filter.kind; }
	// Each of these takes the object out of the world and back, so pairs follow the change.
	void set_kind(PhysicsObjectKind p_kind);
	void set_layer(uint32_t p_layer);
	void set_mask(uint32_t p_mask);
	void set_monitoring(bool p_monitoring);
	void set_monitorable(bool p_monitorable);
	// Shapes without a Bullet counterpart are left out. Rebuilds when a shape resource changed
	// since the last call too.
	void set_shapes(const std::vector<ShapePart> &p_parts);
	// True when a shape resource changed since set_shapes.
	bool shapes_changed() const;
	const std::vector<ShapePart> &get_shape_parts() const { return parts; }
	const std::vector<ConvexPart> &get_convex_parts() const { return convex_parts; }

	// The owner's transform; Bullet's object sits at the shape when there is only one.
	void set_transform(const Transform3D &p_transform);
	Transform3D get_transform() const;
	btTransform to_bullet_transform(const Transform3D &p_transform) const;

	// Rigid bodies: mass and gravity; the rest through get_rigid_body().
	void set_mass(real_t p_mass);
	btRigidBody *get_rigid_body() const { return rigid_body; }
	btCollisionObject *get_collision_object() const { return collision_object.get(); }

	void set_world(PhysicsWorld *p_world) { world = p_world; }
	PhysicsWorld *get_world() const { return world; }

private:
	btCollisionShape *get_bullet_shape() const;
	void build_collision_object();
	void update_mass_properties();
	void reinsert();

	CollisionObject3D *owner;
	ObjectID owner_id;
	CollisionFilter filter;
	real_t mass = 1.0f;
	PhysicsWorld *world = nullptr;

	Transform3D node_transform;
	Transform3D shape_offset; // of the lone shape, else identity
	std::vector<ShapePart> parts;
	std::vector<uint64_t> part_revisions;
	std::vector<std::unique_ptr<btConvexShape>> built_shapes;
	std::vector<ConvexPart> convex_parts;
	std::unique_ptr<btCompoundShape> compound;
	std::unique_ptr<btEmptyShape> empty_shape;
	std::unique_ptr<btCollisionObject> collision_object;
	btRigidBody *rigid_body = nullptr; // collision_object when it is a rigid body
};

} // namespace godot::standin
