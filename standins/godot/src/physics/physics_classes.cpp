/*
 * Registers the physics classes and ties the physics world to the engine's run. At start it makes
 * the single current PhysicsWorld with the default gravity and adds two frame hooks. One hook
 * flushes queries at the start of each physics tick, and the other steps the world during the
 * physics step stage. At shutdown the world is cleared and the physics settings are reset.
 */
#include "physics_world.hpp"

#include <godot_cpp/classes/area3d.hpp>
#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/kinematic_collision3d.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/engine_classes.hpp>
#include <godot_standin/engine_host.hpp>
#include <godot_standin/physics_settings.hpp>

namespace godot {

namespace {

// Base classes are listed before the classes derived from them.
void register_physics_classes() {
	ClassDB::register_engine_class<Shape3D>();
	ClassDB::register_engine_class<SphereShape3D>();
	ClassDB::register_engine_class<BoxShape3D>();
	ClassDB::register_engine_class<CapsuleShape3D>();
	ClassDB::register_engine_class<CollisionObject3D>();
	ClassDB::register_engine_class<PhysicsBody3D>();
	ClassDB::register_engine_class<StaticBody3D>();
	ClassDB::register_engine_class<CharacterBody3D>();
	ClassDB::register_engine_class<RigidBody3D>();
	ClassDB::register_engine_class<Area3D>();
	ClassDB::register_engine_class<CollisionShape3D>();
	ClassDB::register_engine_class<KinematicCollision3D>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_physics_classes);

// One world per run of the engine. At each physics tick's start the nodes take the last step's
// results (the engine's flush of its queries), and the step itself follows the tick's callbacks.
void start_physics() {
	standin::PhysicsWorld::set_current(std::make_unique<standin::PhysicsWorld>());
	standin::PhysicsWorld::get_current()->set_gravity(standin::PhysicsSettings::get_default_gravity());
	standin::FrameHooks &hooks = standin::EngineHost::get().get_frame_hooks();
	// Each hook looks up the current world on every call, so it does nothing once stop_physics has
	// cleared the world.
	hooks.add(standin::FrameStage::PHYSICS_TICK_START, standin::FRAME_HOOK_ORDER_PHYSICS, "physics_flush_queries", [](double) {
		if (standin::PhysicsWorld *world = standin::PhysicsWorld::get_current()) {
			world->flush_queries();
		}
	});
	// The tick's delta is passed straight to the world step.
	hooks.add(standin::FrameStage::PHYSICS_STEP, standin::FRAME_HOOK_ORDER_PHYSICS, "physics_step", [](double p_delta) {
		if (standin::PhysicsWorld *world = standin::PhysicsWorld::get_current()) {
			world->step(p_delta);
		}
	});
}

void stop_physics() {
	// Clearing the current world turns both frame hooks into no-ops.
	standin::PhysicsWorld::set_current(nullptr);
	standin::PhysicsSettings::reset();
}

GODOT_STANDIN_ENGINE_INITIALIZER(start_physics);
// The stored result registers stop_physics during static initialisation. The attribute silences
// the unused-variable warning.
[[maybe_unused]] const bool physics_shutdown_added = standin::register_engine_shutdown_hook(stop_physics);

} // namespace

} // namespace godot
