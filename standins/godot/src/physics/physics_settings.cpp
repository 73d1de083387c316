/*
 * Holds the process-wide default gravity in a file-scope value; each change is also pushed into
 * the running world, if any, and reset restores DEFAULT_GRAVITY.
 */
#include "physics_world.hpp"

#include <godot_standin/physics_settings.hpp>

namespace godot::standin {

namespace {

double default_gravity = PhysicsSettings::DEFAULT_GRAVITY;

} // namespace

void PhysicsSettings::set_default_gravity(double p_gravity) {
	default_gravity = p_gravity;
	if (PhysicsWorld *world = PhysicsWorld::get_current()) {
		world->set_gravity(p_gravity);
	}
}

double PhysicsSettings::get_default_gravity() {
	return default_gravity;
}

void PhysicsSettings::reset() {
	set_default_gravity(DEFAULT_GRAVITY);
}

} // namespace godot::standin
