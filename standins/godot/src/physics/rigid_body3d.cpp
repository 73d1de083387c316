/*
 * Implements the RigidBody3D node on top of its PhysicsObject's btRigidBody: setters write to
 * Bullet at once and wake the body, while freeze and freeze_mode choose the object's kind. Around
 * each step, _standin_before_physics_step sets the body's gravity from the world's, and
 * _standin_flush_physics_queries copies Bullet's transform back and, with contact_monitor on,
 * turns the world's touch list into the colliding list and the body_entered and body_exited
 * signals. _standin_object_left_world ends a contact at once when the other body leaves the world.
 */
#include "bullet_math.hpp"
#include "collision_object_access.hpp"
#include "physics_object.hpp"
#include "physics_world.hpp"

#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/object.hpp>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include <algorithm>

namespace godot {

namespace {

// True only when the id maps to a PhysicsObject that is still in p_world.
bool in_world(ObjectID p_id, const standin::PhysicsWorld *p_world) {
	const standin::PhysicsObject *object = standin::CollisionObjectAccess::physics_object(p_id);
	return object != nullptr && object->get_world() == p_world;
}

} // namespace

RigidBody3D::RigidBody3D() :
		PhysicsBody3D(standin::PhysicsObjectKind::RIGID) {}

void RigidBody3D::set_mass(real_t p_mass) {
	// Zero or negative mass is rejected with an error and the old mass kept.
	ERR_FAIL_COND(p_mass <= 0);
	mass = p_mass;
	_standin_get_physics_object()->set_mass(p_mass);
}

void RigidBody3D::set_linear_velocity(const Vector3 &p_velocity) {
	btRigidBody *body = _standin_get_physics_object()->get_rigid_body();
	body->setLinearVelocity(standin::to_bullet(p_velocity));
	// Wakes the body so a sleeping one moves with the new velocity.
	body->activate(true);
}

Vector3 RigidBody3D::get_linear_velocity() const {
	return standin::from_bullet(_standin_get_physics_object()->get_rigid_body()->getLinearVelocity());
}

void RigidBody3D::set_angular_velocity(const Vector3 &p_velocity) {
	btRigidBody *body = _standin_get_physics_object()->get_rigid_body();
	body->setAngularVelocity(standin::to_bullet(p_velocity));
	body->activate(true);
}

Vector3 RigidBody3D::get_angular_velocity() const {
	return standin::from_bullet(_standin_get_physics_object()->get_rigid_body()->getAngularVelocity());
}

void RigidBody3D::set_freeze_enabled(bool p_freeze) {
	freeze = p_freeze;
	update_kind();
}

void RigidBody3D::set_freeze_mode(FreezeMode p_mode) {
	freeze_mode = p_mode;
	update_kind();
}

void RigidBody3D::update_kind() {
	using standin::PhysicsObjectKind;
	// Unfrozen gives RIGID; frozen picks KINEMATIC or STATIC from freeze_mode.
	const PhysicsObjectKind kind = !freeze         ? PhysicsObjectKind::RIGID
			: freeze_mode == FREEZE_MODE_KINEMATIC ? PhysicsObjectKind::KINEMATIC
												   : PhysicsObjectKind::STATIC;
	_standin_get_physics_object()->set_kind(kind);
	// set_kind's mass update forces a new activation state, so the rotation and sleep settings are
	// applied again under the new kind.
	set_lock_rotation_enabled(lock_rotation);
	set_can_sleep(can_sleep);
}

bool RigidBody3D::is_dynamic() const {
	return _standin_get_physics_object()->get_kind() == standin::PhysicsObjectKind::RIGID;
}

void RigidBody3D::set_lock_rotation_enabled(bool p_lock) {
	lock_rotation = p_lock;
	// An angular factor of 0 on each axis stops every turn from contacts and torque.
	const btScalar factor = p_lock ? 0 : 1;
	_standin_get_physics_object()->get_rigid_body()->setAngularFactor(btVector3(factor, factor, factor));
}

void RigidBody3D::set_can_sleep(bool p_can_sleep) {
	can_sleep = p_can_sleep;
	// Frozen bodies keep the state their kind set; the flag is still stored for when update_kind
	// calls this again.
	if (!is_dynamic()) {
		return;
	}
	btRigidBody *body = _standin_get_physics_object()->get_rigid_body();
	// DISABLE_DEACTIVATION keeps the body awake for good; ACTIVE_TAG lets Bullet put it to sleep
	// again.
	body->forceActivationState(p_can_sleep ? ACTIVE_TAG : DISABLE_DEACTIVATION);
	body->activate(true);
}

bool RigidBody3D::is_sleeping() const {
	// Frozen bodies never report sleeping.
	return is_dynamic() && _standin_get_physics_object()->get_rigid_body()->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody3D::set_contact_monitor(bool p_enabled) {
	contact_monitor = p_enabled;
	if (!p_enabled) {
		// Turning monitoring off forgets current contacts, so turning it back on reports every
		// touching body as entered again.
		colliding.clear();
		contact_count = 0;
	}
}

void RigidBody3D::set_max_contacts_reported(int32_t p_amount) {
	ERR_FAIL_COND_MSG(p_amount < 0, "Max contacts reported allocation cannot be negative.");
	max_contacts_reported = p_amount;
}

TypedArray<Node3D> RigidBody3D::get_colliding_bodies() const {
	// Without contact_monitor this errors and returns an empty array; freed bodies in the list are
	// skipped.
	ERR_FAIL_COND_V(!contact_monitor, TypedArray<Node3D>());
	TypedArray<Node3D> bodies;
	for (ObjectID id : colliding) {
		if (auto *node = Object::cast_to<Node3D>(ObjectDB::get_instance(id))) {
			bodies.push_back(node);
		}
	}
	return bodies;
}

void RigidBody3D::apply_impulse(const Vector3 &p_impulse, const Vector3 &p_position) {
	btRigidBody *body = _standin_get_physics_object()->get_rigid_body();
	// Bullet takes p_position relative to the body's centre, not in world space.
	body->applyImpulse(standin::to_bullet(p_impulse), standin::to_bullet(p_position));
	body->activate(true);
}

void RigidBody3D::apply_central_impulse(const Vector3 &p_impulse) {
	btRigidBody *body = _standin_get_physics_object()->get_rigid_body();
	body->applyCentralImpulse(standin::to_bullet(p_impulse));
	body->activate(true);
}

void RigidBody3D::apply_torque_impulse(const Vector3 &p_impulse) {
	btRigidBody *body = _standin_get_physics_object()->get_rigid_body();
	body->applyTorqueImpulse(standin::to_bullet(p_impulse));
	body->activate(true);
}

void RigidBody3D::_standin_before_physics_step() {
	CollisionObject3D::_standin_before_physics_step();
	standin::PhysicsObject *object = _standin_get_physics_object();
	if (object->get_kind() == standin::PhysicsObjectKind::RIGID) {
		// Example: world gravity 9.8 with gravity_scale 2 gives (0, -19.6, 0); a scale of 0 leaves
		// the body weightless.
		const double gravity = object->get_world()->get_gravity() * gravity_scale;
		object->get_rigid_body()->setGravity(btVector3(0, static_cast<btScalar>(-gravity), 0));
	}
}

void RigidBody3D::_standin_flush_physics_queries() {
	standin::PhysicsObject *object = _standin_get_physics_object();
	const standin::PhysicsWorld *world = object->get_world();
	if (world == nullptr) {
		return;
	}
	if (is_dynamic()) {
		// Keeps the node's scale: Bullet moves and turns only.
		Transform3D transform = object->get_transform();
		// Bullet's transform carries no scale, so the node's current scale is put back on the
		// basis.
		transform.basis.scale_local(get_global_transform().basis.get_scale());
		set_global_transform_from_physics(transform);
	}
	if (!contact_monitor) {
		return;
	}
	// The engine keeps up to max_contacts_reported contact points; bodies beyond are not seen.
	std::vector<ObjectID> now;
	int32_t kept = 0;
	for (const standin::PhysicsWorld::Touch &touch : world->get_touches(object)) {
		// Counting stops once max_contacts_reported points are kept; 0 reports no body at all.
		if (kept >= max_contacts_reported) {
			break;
		}
		// Only bodies that collide count, and only while still in this world.
		if (touch.colliding && in_world(touch.other, world)) {
			now.push_back(touch.other);
			// Example: max 3 with touches of 2 then 4 points keeps 2, then 1 more, and stops; both
			// bodies are listed and contact_count is 3.
			kept += std::min(touch.contacts, max_contacts_reported - kept);
		}
	}
	contact_count = kept;
	const auto holds = [](const std::vector<ObjectID> &p_list, ObjectID p_id) { return std::find(p_list.begin(), p_list.end(), p_id) != p_list.end(); };
	std::vector<ObjectID> ended;
	std::vector<ObjectID> started;
	// Compares the last reported list with this step's to find which contacts ended and which
	// began.
	for (ObjectID id : colliding) {
		if (!holds(now, id)) {
			ended.push_back(id);
		}
	}
	for (ObjectID id : now) {
		if (!holds(colliding, id)) {
			started.push_back(id);
		}
	}
	// Ended bodies leave the list before any signal, so handlers see it already updated.
	std::erase_if(colliding, [&](ObjectID p_id) { return holds(ended, p_id); });
	// A handler may free this body or take a body out of the tree (which ends its contact at
	// once): each emission checks again, and a body joins the list only as its start goes out.
	const ObjectID self_id(get_instance_id());
	for (ObjectID id : ended) {
		// Stops at once if a handler freed this body.
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
		if (Object *node = ObjectDB::get_instance(id)) {
			emit_signal("body_exited", node);
		}
	}
	for (ObjectID id : started) {
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
		// Checked again because an earlier handler may have taken the body out of the world; it
		// joins colliding before its signal so the handler sees it listed.
		if (in_world(id, world)) {
			colliding.push_back(id);
			emit_signal("body_entered", ObjectDB::get_instance(id));
		}
	}
}

void RigidBody3D::_standin_object_left_world(ObjectID p_object) {
	// Ids this body was not colliding with are ignored, so no exit signal goes out for them.
	const auto found = std::find(colliding.begin(), colliding.end(), p_object);
	if (found == colliding.end()) {
		return;
	}
	colliding.erase(found);
	// A freed node gets no signal but still leaves the list.
	if (Object *node = ObjectDB::get_instance(p_object)) {
		emit_signal("body_exited", node);
	}
}

void RigidBody3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_mass", "mass"), &RigidBody3D::set_mass);
	ClassDB::bind_method(D_METHOD("get_mass"), &RigidBody3D::get_mass);
	ClassDB::bind_method(D_METHOD("set_gravity_scale", "gravity_scale"), &RigidBody3D::set_gravity_scale);
	ClassDB::bind_method(D_METHOD("get_gravity_scale"), &RigidBody3D::get_gravity_scale);
	ClassDB::bind_method(D_METHOD("set_linear_velocity", "linear_velocity"), &RigidBody3D::set_linear_velocity);
	ClassDB::bind_method(D_METHOD("get_linear_velocity"), &RigidBody3D::get_linear_velocity);
	ClassDB::bind_method(D_METHOD("set_angular_velocity", "angular_velocity"), &RigidBody3D::set_angular_velocity);
	ClassDB::bind_method(D_METHOD("get_angular_velocity"), &RigidBody3D::get_angular_velocity);
	ClassDB::bind_method(D_METHOD("set_freeze_enabled", "freeze_mode"), &RigidBody3D::set_freeze_enabled);
	ClassDB::bind_method(D_METHOD("is_freeze_enabled"), &RigidBody3D::is_freeze_enabled);
	ClassDB::bind_method(D_METHOD("set_freeze_mode", "freeze_mode"), &RigidBody3D::set_freeze_mode);
	ClassDB::bind_method(D_METHOD("get_freeze_mode"), &RigidBody3D::get_freeze_mode);
	ClassDB::bind_method(D_METHOD("set_lock_rotation_enabled", "lock_rotation"), &RigidBody3D::set_lock_rotation_enabled);
	ClassDB::bind_method(D_METHOD("is_lock_rotation_enabled"), &RigidBody3D::is_lock_rotation_enabled);
	ClassDB::bind_method(D_METHOD("set_can_sleep", "able_to_sleep"), &RigidBody3D::set_can_sleep);
	ClassDB::bind_method(D_METHOD("is_able_to_sleep"), &RigidBody3D::is_able_to_sleep);
	ClassDB::bind_method(D_METHOD("is_sleeping"), &RigidBody3D::is_sleeping);
	ClassDB::bind_method(D_METHOD("set_contact_monitor", "enabled"), &RigidBody3D::set_contact_monitor);
	ClassDB::bind_method(D_METHOD("is_contact_monitor_enabled"), &RigidBody3D::is_contact_monitor_enabled);
	ClassDB::bind_method(D_METHOD("set_max_contacts_reported", "amount"), &RigidBody3D::set_max_contacts_reported);
	ClassDB::bind_method(D_METHOD("get_max_contacts_reported"), &RigidBody3D::get_max_contacts_reported);
	ClassDB::bind_method(D_METHOD("get_contact_count"), &RigidBody3D::get_contact_count);
	ClassDB::bind_method(D_METHOD("get_colliding_bodies"), &RigidBody3D::get_colliding_bodies);
	// The position argument defaults to Vector3(), the body's centre.
	ClassDB::bind_method(D_METHOD("apply_impulse", "impulse", "position"), &RigidBody3D::apply_impulse, Vector3());
	ClassDB::bind_method(D_METHOD("apply_central_impulse", "impulse"), &RigidBody3D::apply_central_impulse);
	ClassDB::bind_method(D_METHOD("apply_torque_impulse", "impulse"), &RigidBody3D::apply_torque_impulse);

	ADD_SIGNAL(MethodInfo("body_entered", PropertyInfo(Variant::OBJECT, "body", PROPERTY_HINT_RESOURCE_TYPE, "Node")));
	ADD_SIGNAL(MethodInfo("body_exited", PropertyInfo(Variant::OBJECT, "body", PROPERTY_HINT_RESOURCE_TYPE, "Node")));

	// The hint starts at 0.01, in line with set_mass refusing zero.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "mass", PROPERTY_HINT_RANGE, "0.01,1000,0.01,or_greater,exp,suffix:kg"), "set_mass", "get_mass");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "gravity_scale", PROPERTY_HINT_RANGE, "-8,8,0.001,or_less,or_greater"), "set_gravity_scale", "get_gravity_scale");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "lock_rotation"), "set_lock_rotation_enabled", "is_lock_rotation_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "freeze"), "set_freeze_enabled", "is_freeze_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "freeze_mode", PROPERTY_HINT_ENUM, "Static,Kinematic"), "set_freeze_mode", "get_freeze_mode");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "can_sleep"), "set_can_sleep", "is_able_to_sleep");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "contact_monitor"), "set_contact_monitor", "is_contact_monitor_enabled");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "max_contacts_reported", PROPERTY_HINT_RANGE, "0,64,1,or_greater"), "set_max_contacts_reported", "get_max_contacts_reported");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "linear_velocity", PROPERTY_HINT_NONE, "suffix:m/s"), "set_linear_velocity", "get_linear_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "angular_velocity", PROPERTY_HINT_NONE, "radians_as_degrees,suffix:\u00B0/s"), "set_angular_velocity", "get_angular_velocity");
}

} // namespace godot
