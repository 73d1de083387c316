/*
 * Runs one Bullet dynamics world in which the engine's layer rules, not Bullet's groups, decide
 * which overlapping objects pair. Objects enter and leave through insert, erase and reinsert,
 * which keep the objects list in insertion order and set each object's world pointer. A frame
 * calls step, which lets each node push its state, sets damping, advances Bullet by exactly the
 * given time and records contacts per object; flush_queries then hands those results to the nodes,
 * which read them through get_touches.
 */
#include "physics_world.hpp"

#include "collision_object_access.hpp"
#include "physics_object.hpp"

#include <godot_cpp/classes/collision_object3d.hpp>
#include <godot_cpp/core/object.hpp>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace godot::standin {

namespace {

std::unique_ptr<PhysicsWorld> &current_world() {
	// Built on first use and shared by the whole process; set_current replaces it, destroying the
	// old world.
	static std::unique_ptr<PhysicsWorld> world;
	return world;
}

// Bullet asks this for every pair whose bounds meet; the engine's rules decide.
struct LayerFilter : public btOverlapFilterCallback {
	bool needBroadphaseCollision(btBroadphaseProxy *p_a, btBroadphaseProxy *p_b) const override {
		const PhysicsObject *a = PhysicsObject::from_bullet(static_cast<btCollisionObject *>(p_a->m_clientObject));
		const PhysicsObject *b = PhysicsObject::from_bullet(static_cast<btCollisionObject *>(p_b->m_clientObject));
		// Bullet objects without a PhysicsObject behind them never pair.
		return a != nullptr && b != nullptr && pair_matters(a->get_filter(), b->get_filter());
	}
};

// Bullet damps as v *= (1 - d)^delta; this d gives the engine's v *= 1 - damp * delta for one step.
btScalar bullet_damping(double p_damp, double p_delta) {
	const double kept = std::max(0.0, 1.0 - p_damp * p_delta);
	// Example: damp 0.1 at 60 steps a second keeps 0.99833 of the speed per step, which this turns
	// into d of about 0.095; damp * delta of 1 or more keeps 0 and gives d = 1.
	return static_cast<btScalar>(1.0 - std::pow(kept, 1.0 / p_delta));
}

CollisionObject3D *owner_node(ObjectID p_id) {
	return Object::cast_to<CollisionObject3D>(ObjectDB::get_instance(p_id));
}

} // namespace

PhysicsWorld::PhysicsWorld() :
		configuration(std::make_unique<btDefaultCollisionConfiguration>()),
		dispatcher(std::make_unique<btCollisionDispatcher>(configuration.get())),
		broadphase(std::make_unique<btDbvtBroadphase>()),
		solver(std::make_unique<btSequentialImpulseConstraintSolver>()),
		dynamics_world(std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), configuration.get())),
		layer_filter(std::make_unique<LayerFilter>()) {
	dynamics_world->getPairCache()->setOverlapFilterCallback(layer_filter.get());
	// Each body takes its own gravity (scaled); the world's stays zero.
	dynamics_world->setGravity(btVector3(0, 0, 0));
}

PhysicsWorld::~PhysicsWorld() {
	// Objects outlive the world only when their nodes do; they just forget it.
	for (PhysicsObject *object : objects) {
		dynamics_world->removeCollisionObject(object->get_collision_object());
		// Clearing the pointer stops a later PhysicsObject destructor from calling erase on this
		// freed world.
		object->set_world(nullptr);
	}
}

PhysicsWorld *PhysicsWorld::get_current() {
	return current_world().get();
}

void PhysicsWorld::set_current(std::unique_ptr<PhysicsWorld> p_world) {
	current_world() = std::move(p_world);
}

void PhysicsWorld::insert(PhysicsObject *p_object) {
	if (contains(p_object)) {
		return;
	}
	constexpr int all = -1; // the layer filter decides, not Bullet's groups
	if (btRigidBody *body = p_object->get_rigid_body()) {
		dynamics_world->addRigidBody(body, all, all);
	} else {
		dynamics_world->addCollisionObject(p_object->get_collision_object(), all, all);
	}
	objects.push_back(p_object);
	p_object->set_world(this);
}

void PhysicsWorld::erase(PhysicsObject *p_object) {
	const auto found = std::find(objects.begin(), objects.end(), p_object);
	if (found == objects.end()) {
		return;
	}
	if (btRigidBody *body = p_object->get_rigid_body()) {
		dynamics_world->removeRigidBody(body);
	} else {
		dynamics_world->removeCollisionObject(p_object->get_collision_object());
	}
	objects.erase(found);
	// The erased object's touch list goes with it, so get_touches reports nothing for it until it
	// touches again.
	touches.erase(p_object);
	p_object->set_world(nullptr);
}

void PhysicsWorld::reinsert(PhysicsObject *p_object) {
	const auto found = std::find(objects.begin(), objects.end(), p_object);
	if (found == objects.end()) {
		return;
	}
	// Keeps its place in the order and what it touched until the next step.
	const size_t index = static_cast<size_t>(found - objects.begin());
	// Moved out before erase drops the entry; operator[] makes an empty list for an object that
	// had none.
	std::vector<Touch> kept = std::move(touches[p_object]);
	erase(p_object);
	insert(p_object);
	// Puts the object back at its old index: [A, B, C] with B reinserted becomes [A, C, B], and
	// the rotate makes it [A, B, C] again.
	std::rotate(objects.begin() + static_cast<std::ptrdiff_t>(index), objects.end() - 1, objects.end());
	touches[p_object] = std::move(kept);
}

void PhysicsWorld::update_bounds(PhysicsObject *p_object) {
	dynamics_world->updateSingleAabb(p_object->get_collision_object());
}

bool PhysicsWorld::contains(const PhysicsObject *p_object) const {
	return std::find(objects.begin(), objects.end(), p_object) != objects.end();
}

void PhysicsWorld::set_damping(double p_linear, double p_angular) {
	linear_damp = p_linear;
	angular_damp = p_angular;
}

void PhysicsWorld::step(double p_delta) {
	// A zero or negative step does nothing, which also keeps 1 / p_delta in bullet_damping finite.
	if (p_delta <= 0) {
		return;
	}
	const btScalar linear = bullet_damping(linear_damp, p_delta);
	const btScalar angular = bullet_damping(angular_damp, p_delta);
	// The nodes may add or drop shapes here, which reorders nothing but may reinsert.
	const std::vector<PhysicsObject *> stepping = objects;
	for (PhysicsObject *object : stepping) {
		// Skips objects that an earlier node's hook took out of the world.
		if (!contains(object)) {
			continue;
		}
		CollisionObjectAccess::before_physics_step(object->get_owner());
		// Damping is set only on dynamic bodies; static and kinematic ones keep theirs.
		if (btRigidBody *body = object->get_rigid_body(); body != nullptr && object->get_kind() == PhysicsObjectKind::RIGID) {
			body->setDamping(linear, angular);
		}
	}
	// With zero substeps Bullet takes one step of exactly p_delta instead of fixed substeps.
	dynamics_world->stepSimulation(static_cast<btScalar>(p_delta), 0, static_cast<btScalar>(p_delta));
	collect_touches();
}

void PhysicsWorld::collect_touches() {
	// Lists are emptied but their keys kept, so objects that stopped touching report an empty
	// list.
	for (auto &entry : touches) {
		entry.second.clear();
	}
	const auto add_touch = [this](const PhysicsObject *p_object, const PhysicsObject *p_other, int p_contacts) {
		std::vector<Touch> &list = touches[p_object];
		// Several manifolds for one pair add their points to a single Touch, whose flags come from
		// the first one seen.
		const auto found = std::find_if(list.begin(), list.end(), [p_other](const Touch &p_touch) { return p_touch.other == p_other->get_owner_id(); });
		if (found != list.end()) {
			found->contacts += p_contacts;
		} else {
			list.push_back(Touch{ p_other->get_owner_id(), p_contacts, area_detects(p_object->get_filter(), p_other->get_filter()),
					bodies_collide(p_object->get_filter(), p_other->get_filter()) });
		}
	};
	const int manifolds = dispatcher->getNumManifolds();
	for (int i = 0; i < manifolds; ++i) {
		const btPersistentManifold *manifold = dispatcher->getManifoldByIndexInternal(i);
		int contacts = 0;
		for (int j = 0; j < manifold->getNumContacts(); ++j) {
			// Example: points 0.005 and 0.015 apart give one contact; a manifold with none under
			// TOUCH_DISTANCE is skipped.
			if (manifold->getContactPoint(j).getDistance() < TOUCH_DISTANCE) {
				++contacts;
			}
		}
		if (contacts == 0) {
			continue;
		}
		const PhysicsObject *a = PhysicsObject::from_bullet(manifold->getBody0());
		const PhysicsObject *b = PhysicsObject::from_bullet(manifold->getBody1());
		if (a == nullptr || b == nullptr) {
			continue;
		}
		add_touch(a, b, contacts);
		add_touch(b, a, contacts);
	}
}

void PhysicsWorld::flush_queries() {
	std::vector<ObjectID> rigid;
	std::vector<ObjectID> areas;
	// Every non-area has a btRigidBody, so static and kinematic bodies join the first pass too.
	for (const PhysicsObject *object : objects) {
		if (object->get_kind() == PhysicsObjectKind::AREA) {
			areas.push_back(object->get_owner_id());
		} else if (object->get_rigid_body() != nullptr) {
			rigid.push_back(object->get_owner_id());
		}
	}
	// Callbacks may free nodes or take them out of the world: each is looked up again.
	for (const std::vector<ObjectID> *pass : { &rigid, &areas }) {
		for (ObjectID id : *pass) {
			if (CollisionObject3D *node = owner_node(id)) {
				CollisionObjectAccess::flush_physics_queries(node);
			}
		}
	}
}

const std::vector<PhysicsWorld::Touch> &PhysicsWorld::get_touches(const PhysicsObject *p_object) const {
	static const std::vector<Touch> none;
	const auto found = touches.find(p_object);
	return found != touches.end() ? found->second : none;
}

} // namespace godot::standin
