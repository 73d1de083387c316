/*
 * Wraps one node's collision object in Bullet: it builds Bullet convex shapes from the node's
 * shape resources, picks the Bullet object type from the kind, and keeps transform, mass data and
 * world membership in step with the node. A lone shape goes to Bullet directly, shifted by
 * shape_offset; several use the compound and none the empty shape, so get_bullet_shape,
 * to_bullet_transform and get_transform must agree on that choice. Changes that alter pairing take
 * the object out of its PhysicsWorld and back in.
 */
#include "physics_object.hpp"

#include "bullet_math.hpp"
#include "bullet_shapes.hpp"
#include "collision_object_access.hpp"
#include "physics_world.hpp"

#include <godot_cpp/classes/collision_object3d.hpp>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

namespace godot::standin {

PhysicsObject::PhysicsObject(CollisionObject3D *p_owner, PhysicsObjectKind p_kind) :
		owner(p_owner), owner_id(p_owner->get_instance_id()), compound(std::make_unique<btCompoundShape>()),
		empty_shape(std::make_unique<btEmptyShape>()) {
	filter.kind = p_kind;
	// Needs filter.kind and both fallback shapes set first; with no parts yet the object starts on
	// the empty shape at identity.
	build_collision_object();
}

PhysicsObject::~PhysicsObject() {
	if (world != nullptr) {
		// Leaving the world first keeps it from holding a pointer to a destroyed object.
		world->erase(this);
	}
}

PhysicsObject *PhysicsObject::from_bullet(const btCollisionObject *p_object) {
	return static_cast<PhysicsObject *>(p_object->getUserPointer());
}

void PhysicsObject::build_collision_object() {
	// A rebuild on a kind change keeps the old object's place; the first build has no object yet
	// and starts at identity.
	const btTransform transform = collision_object ? collision_object->getWorldTransform() : btTransform::getIdentity();
	btCollisionShape *shape = get_bullet_shape();
	if (filter.kind == PhysicsObjectKind::AREA) {
		collision_object = std::make_unique<btCollisionObject>();
		collision_object->setCollisionShape(shape);
		collision_object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
		collision_object->setActivationState(DISABLE_DEACTIVATION);
		rigid_body = nullptr;
	} else {
		btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, shape);
		// The engine's bodies neither bounce nor slip by default.
		info.m_friction = 1.0f;
		info.m_restitution = 0.0f;
		auto body = std::make_unique<btRigidBody>(info);
		rigid_body = body.get();
		collision_object = std::move(body);
		update_mass_properties();
	}
	collision_object->setWorldTransform(transform);
	collision_object->setUserPointer(this);
}

void PhysicsObject::update_mass_properties() {
	if (rigid_body == nullptr) {
		return;
	}
	switch (filter.kind) {
		case PhysicsObjectKind::RIGID: {
			// With no shape to derive inertia from, each axis gets the mass itself: 2 kg gives (2,
			// 2, 2).
			btVector3 inertia(mass, mass, mass);
			if (filter.has_shapes) {
				get_bullet_shape()->calculateLocalInertia(mass, inertia);
			}
			rigid_body->setMassProps(mass, inertia);
			rigid_body->setCollisionFlags(0);
			// Stops addRigidBody from replacing the body's own gravity, which is set before each
			// step, with the world's zero gravity.
			rigid_body->setFlags(rigid_body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
			rigid_body->forceActivationState(ACTIVE_TAG);
			break;
		}
		case PhysicsObjectKind::KINEMATIC:
			rigid_body->setMassProps(0, btVector3(0, 0, 0));
			rigid_body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
			rigid_body->forceActivationState(DISABLE_DEACTIVATION);
			break;
		case PhysicsObjectKind::STATIC:
		case PhysicsObjectKind::AREA:
			rigid_body->setMassProps(0, btVector3(0, 0, 0));
			rigid_body->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
			break;
	}
	rigid_body->updateInertiaTensor();
}

void PhysicsObject::reinsert() {
	if (world != nullptr) {
		world->reinsert(this);
	}
}

void PhysicsObject::set_kind(PhysicsObjectKind p_kind) {
	if (filter.kind == p_kind) {
		return;
	}
	// Kept because erase clears world; the object rejoins the same world after the change.
	PhysicsWorld *inside = world;
	if (inside != nullptr) {
		inside->erase(this);
	}
	const bool was_area = filter.kind == PhysicsObjectKind::AREA;
	filter.kind = p_kind;
	// Only a switch to or from AREA needs another Bullet class; the other kinds share one
	// btRigidBody and just change mass and flags.
	if (was_area || p_kind == PhysicsObjectKind::AREA) {
		build_collision_object();
	} else {
		update_mass_properties();
	}
	if (inside != nullptr) {
		inside->insert(this);
	}
}

void PhysicsObject::set_layer(uint32_t p_layer) {
	filter.layer = p_layer;
	reinsert();
}

void PhysicsObject::set_mask(uint32_t p_mask) {
	filter.mask = p_mask;
	reinsert();
}

void PhysicsObject::set_monitoring(bool p_monitoring) {
	filter.monitoring = p_monitoring;
	reinsert();
}

void PhysicsObject::set_monitorable(bool p_monitorable) {
	filter.monitorable = p_monitorable;
	reinsert();
}

void PhysicsObject::set_shapes(const std::vector<ShapePart> &p_parts) {
	PhysicsWorld *inside = world;
	if (inside != nullptr) {
		inside->erase(this);
	}
	parts = p_parts;
	part_revisions.clear();
	convex_parts.clear();
	// Children go before built_shapes frees the shapes they point at; removing from the back keeps
	// each remaining index valid.
	while (compound->getNumChildShapes() > 0) {
		compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
	}
	built_shapes.clear();
	for (const ShapePart &part : parts) {
		// A revision for every part, null ones as 0, keeps this indexed like parts for
		// shapes_changed.
		part_revisions.push_back(part.shape.is_valid() ? CollisionObjectAccess::shape_revision(*part.shape.ptr()) : 0);
		if (part.shape.is_null()) {
			continue;
		}
		std::unique_ptr<btConvexShape> shape = make_bullet_shape(*part.shape.ptr());
		if (!shape) {
			continue;
		}
		compound->addChildShape(to_bullet(part.transform), shape.get());
		convex_parts.push_back(ConvexPart{ shape.get(), part.transform });
		built_shapes.push_back(std::move(shape));
	}
	filter.has_shapes = !built_shapes.empty();
	// A lone shape goes in as it is, placed by the object's transform: Bullet's compound pairs
	// cost several times more.
	shape_offset = built_shapes.size() == 1 ? convex_parts.front().transform : Transform3D();
	// Shape and position both depend on how many shapes were built, so node_transform is reapplied
	// under the new offset.
	collision_object->setCollisionShape(get_bullet_shape());
	set_transform(node_transform);
	update_mass_properties();
	if (inside != nullptr) {
		inside->insert(this);
	}
}

bool PhysicsObject::shapes_changed() const {
	for (size_t i = 0; i < parts.size(); ++i) {
		if (parts[i].shape.is_valid() && CollisionObjectAccess::shape_revision(*parts[i].shape.ptr()) != part_revisions[i]) {
			return true;
		}
	}
	return false;
}

btCollisionShape *PhysicsObject::get_bullet_shape() const {
	if (built_shapes.size() == 1) {
		return built_shapes.front().get();
	}
	return filter.has_shapes ? static_cast<btCollisionShape *>(compound.get()) : static_cast<btCollisionShape *>(empty_shape.get());
}

btTransform PhysicsObject::to_bullet_transform(const Transform3D &p_transform) const {
	// Example: owner at (2, 0, 0), lone shape offset (0, 1, 0), no rotation: Bullet's object sits
	// at (2, 1, 0).
	return to_bullet(p_transform * shape_offset);
}

void PhysicsObject::set_transform(const Transform3D &p_transform) {
	node_transform = p_transform;
	const btTransform transform = to_bullet_transform(p_transform);
	collision_object->setWorldTransform(transform);
	collision_object->setInterpolationWorldTransform(transform);
	if (rigid_body != nullptr && filter.kind == PhysicsObjectKind::RIGID) {
		rigid_body->activate(true);
	}
	if (world != nullptr) {
		world->update_bounds(this);
	}
}

Transform3D PhysicsObject::get_transform() const {
	// Inverse of to_bullet_transform: the (2, 1, 0) above gives back (2, 0, 0).
	return standin::from_bullet(collision_object->getWorldTransform()) * shape_offset.affine_inverse();
}

void PhysicsObject::set_mass(real_t p_mass) {
	mass = p_mass;
	update_mass_properties();
}

} // namespace godot::standin
