/*
 * Builds small 3D physics scenes for tests and journals what happens in them. make_body wraps a
 * shape from box_shape, sphere_shape or capsule_shape in a named body. SlidingCharacter logs
 * itself and moves in each physics tick, and watch logs signal emissions into the same journal
 * that count_lines searches. PhysicsTest registers the character class, empties the journal around
 * each test and steps physics with ticks.
 */
#pragma once

// Small 3D scenes for the physics tests: bodies with one shape, a character that moves in
// every physics tick, and a journal of the physics signals.

#include <godot_cpp/classes/area3d.hpp>
#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/character_body3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/classes/rigid_body3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/classes/static_body3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <string>
#include <vector>

namespace physics_test {

using namespace godot;

// One physics step in seconds, so ticks(60) advances one simulated second.
constexpr double TICK = 1.0 / 60.0;

// Shared by every test in the process; PhysicsTest clears it in SetUp and TearDown.
inline std::vector<std::string> &journal() {
	static std::vector<std::string> lines;
	return lines;
}

inline std::string name_of(const Node *p_node) {
	return p_node != nullptr ? std::string(String(p_node->get_name()).utf8().get_data()) : std::string("<null>");
}

// Moves by its velocity in every physics tick, as the game's characters do.
class SlidingCharacter : public CharacterBody3D {
	GDCLASS(SlidingCharacter, CharacterBody3D)

public:
	void _physics_process(double) override {
		journal().push_back("physics_process " + name_of(this));
		move_and_slide();
	}

protected:
	static void _bind_methods() {}
};

inline void register_physics_test_classes() {
	if (!ClassDB::class_exists("SlidingCharacter")) {
		GDREGISTER_CLASS(SlidingCharacter);
	}
}

inline Ref<BoxShape3D> box_shape(const Vector3 &p_size) {
	Ref<BoxShape3D> shape;
	shape.instantiate();
	shape->set_size(p_size);
	return shape;
}

inline Ref<SphereShape3D> sphere_shape(float p_radius) {
	Ref<SphereShape3D> shape;
	shape.instantiate();
	shape->set_radius(p_radius);
	return shape;
}

inline Ref<CapsuleShape3D> capsule_shape(float p_radius, float p_height) {
	Ref<CapsuleShape3D> shape;
	shape.instantiate();
	shape->set_radius(p_radius);
	shape->set_height(p_height);
	return shape;
}

// A new body named p_name at p_position with one CollisionShape3D child.
template <typename T>
T *make_body(const char *p_name, const Ref<Shape3D> &p_shape, const Vector3 &p_position) {
	// The body is returned with no parent and outside any tree, so the caller adds it to a scene.
	T *body = memnew(T);
	body->set_name(p_name);
	CollisionShape3D *shape = memnew(CollisionShape3D);
	shape->set_name("CollisionShape3D");
	shape->set_shape(p_shape);
	body->add_child(shape);
	body->set_position(p_position);
	return body;
}

// Journals "<signal> <emitter> <node>" for each emission.
inline void watch(Object *p_emitter, const char *p_signal) {
	// The emitter's name is read once, at connect time, so renaming it later does not change the
	// logged lines.
	const std::string prefix = std::string(p_signal) + " " + name_of(Object::cast_to<Node>(p_emitter)) + " ";
	p_emitter->connect(p_signal, standin::make_function_callable([prefix](const Variant **p_args, int p_count) {
		// The first signal argument is read as the node the signal reports. With no arguments or a
		// non-Node it is logged as "<null>", giving "body_entered Zone <null>"; otherwise the line
		// reads "body_entered Zone Ball".
		const Node *node = p_count > 0 ? Object::cast_to<Node>(static_cast<Object *>(*p_args[0])) : nullptr;
		journal().push_back(prefix + name_of(node));
		return Variant();
	},
										 p_emitter));
}

// Counts exact whole-line matches only, so "physics_process Hero" does not match "physics_process
// Hero2".
inline size_t count_lines(const std::string &p_line) {
	size_t count = 0;
	for (const std::string &line : journal()) {
		count += line == p_line ? 1 : 0;
	}
	return count;
}

class PhysicsTest : public godot::standin::testing::EngineTest {
protected:
	void SetUp() override {
		register_physics_test_classes();
		journal().clear();
	}
	void TearDown() override { journal().clear(); }

	void ticks(int p_count) { engine.physics_ticks(p_count, TICK); }
};

} // namespace physics_test
