#pragma once

#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <memory>
#include <unordered_map>
#include <vector>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;

namespace godot::standin {

class PhysicsObject;

// The Bullet world of one running engine (its scene tree). It steps the rigid bodies, keeps
// the pairs the engine's layer and mask rules allow, and after each step knows which objects
// touch which. Main thread only.
class PhysicsWorld {
public:
	// Another object touching one, with its contact points in the last step.
	// Another object touching one, with its contact points in the last step and what the
	// rules said of the pair then (a later layer change counts from the next step).
	struct Touch {
		ObjectID other; // the other object's node
		int contacts = 0;
		bool seen = false; // this object is an area that detects the other
		bool colliding = false; // the two are bodies that collide
	};

	// Contacts closer than this count as touching; Bullet keeps points up to 0.02 apart.
	static constexpr float TOUCH_DISTANCE = 0.01f;

	PhysicsWorld();
	~PhysicsWorld();
	PhysicsWorld(const PhysicsWorld &) = delete;
	PhysicsWorld &operator=(const PhysicsWorld &) = delete;

	// The world of the running engine; nullptr while no engine runs.
	static PhysicsWorld *get_current();
	static void set_current(std::unique_ptr<PhysicsWorld> p_world);

	void insert(PhysicsObject *p_object);
	void erase(PhysicsObject *p_object);
	// Out and back in: the broadphase pairs are made again under the object's new filter.
	void reinsert(PhysicsObject *p_object);
	// After a move by code, so the broadphase knows the object's new place before the next step.
	void update_bounds(PhysicsObject *p_object);
	bool contains(const PhysicsObject *p_object) const;
	// In insertion order.
	const std::vector<PhysicsObject *> &get_objects() const { return objects; }

	// Down the Y axis; rigid bodies scale it by their gravity scale.
	void set_gravity(double p_gravity) { gravity = p_gravity; }
	double get_gravity() const { return gravity; }
	// Linear and angular damping per second, taken off the velocity as v *= 1 - damp * delta.
	void set_damping(double p_linear, double p_angular);

	// Pulls the nodes' transforms and shapes in, steps the world by p_delta and records who
	// touches whom.
	void step(double p_delta);
	// Hands the last step to the nodes: rigid bodies first (transforms, contacts), then areas.
	void flush_queries();

	// Who touched p_object in the last step, in no set order; empty for unknown objects.
	const std::vector<Touch> &get_touches(const PhysicsObject *p_object) const;

	btDiscreteDynamicsWorld &get_bullet_world() { return *dynamics_world; }

private:
	void collect_touches();

	std::unique_ptr<btCollisionConfiguration> configuration;
	std::unique_ptr<btCollisionDispatcher> dispatcher;
	std::unique_ptr<btBroadphaseInterface> broadphase;
	std::unique_ptr<btConstraintSolver> solver;
	std::unique_ptr<btDiscreteDynamicsWorld> dynamics_world;
	std::unique_ptr<btOverlapFilterCallback> layer_filter;

	std::vector<PhysicsObject *> objects;
	std::unordered_map<const PhysicsObject *, std::vector<Touch>> touches;
	double gravity = 9.8;
	double linear_damp = 0.1;
	double angular_damp = 0.1;
};

} // namespace godot::standin
