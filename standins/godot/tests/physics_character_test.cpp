#include "physics_test_scene.hpp"

#include <godot_cpp/classes/kinematic_collision3d.hpp>

#include <gtest/gtest.h>

using namespace godot;
using namespace physics_test;

namespace {

// The gap the stand-in keeps to surfaces (at least 0.01) plus Bullet's sweep tolerance.
constexpr float GAP_TOLERANCE = 0.015f;

class PhysicsCharacterTest : public PhysicsTest {};

// Wall face at x = 1.5; a sphere of radius 0.5 moving at (3, 0, 3) reaches it within 20 ticks.
TEST_F(PhysicsCharacterTest, SlidingAlongAWallKeepsTheMotionAlongItAndDropsTheMotionIntoIt) {
	StaticBody3D *wall = engine.add_to_root(make_body<StaticBody3D>("Wall", box_shape(Vector3(1, 4, 40)), Vector3(2, 0, 0)));
	auto *character = make_body<SlidingCharacter>("Character", sphere_shape(0.5f), Vector3());
	character->set_velocity(Vector3(3, 0, 3));
	engine.add_to_root(character);

	ticks(40);

	const Vector3 position = character->get_global_position();
	EXPECT_NEAR(position.x, 1.0f, GAP_TOLERANCE); // against the wall, not through it
	EXPECT_LT(position.x, 1.0f);
	EXPECT_NEAR(position.z, 40 * 3 * TICK, 1e-4); // every tick's motion along the wall kept
	EXPECT_NEAR(position.y, 0.0f, 1e-5f);
	EXPECT_TRUE(character->is_on_wall());
	EXPECT_FALSE(character->is_on_floor());
	EXPECT_EQ(character->get_velocity(), Vector3(3, 0, 3)); // a wall leaves the velocity as it was
	ASSERT_EQ(character->get_slide_collision_count(), 1);
	Ref<KinematicCollision3D> collision = character->get_slide_collision(0);
	EXPECT_EQ(collision->get_collider(), wall);
	EXPECT_EQ(collision->get_collider_id(), wall->get_instance_id());
	EXPECT_NEAR(collision->get_normal().x, -1.0f, 1e-4f);
	EXPECT_NEAR(collision->get_position().x, 1.5f, GAP_TOLERANCE);
	EXPECT_EQ(character->get_last_slide_collision()->get_collider(), wall);
	EXPECT_EQ(character->get_wall_normal().x, collision->get_normal().x);
}

// Floor top at y = 0; the capsule's bottom starts at y = 2 and falls at 6 per second.
TEST_F(PhysicsCharacterTest, AFloorStopsAFallingCharacterAndItsFall) {
	StaticBody3D *floor = engine.add_to_root(make_body<StaticBody3D>("Floor", box_shape(Vector3(20, 1, 20)), Vector3(0, -0.5f, 0)));
	auto *character = make_body<SlidingCharacter>("Character", capsule_shape(0.5f, 2.0f), Vector3(0, 3, 0));
	character->set_velocity(Vector3(0, -6, 0));
	engine.add_to_root(character);

	ticks(25); // 2.5 units of fall: lands on tick 20
	EXPECT_NEAR(character->get_global_position().y, 1.0f, GAP_TOLERANCE);
	EXPECT_GE(character->get_global_position().y, 1.0f);
	EXPECT_EQ(character->get_velocity(), Vector3()); // landing ends the fall

	// A fall again from rest: stopped by the floor at once, on the floor, nothing else hit.
	character->set_velocity(Vector3(0, -6, 0));
	ticks(1);
	EXPECT_TRUE(character->is_on_floor());
	EXPECT_FALSE(character->is_on_wall());
	EXPECT_FALSE(character->is_on_ceiling());
	ASSERT_EQ(character->get_slide_collision_count(), 1);
	EXPECT_EQ(character->get_slide_collision(0)->get_collider(), floor);
	EXPECT_NEAR(character->get_floor_normal().y, 1.0f, 1e-4f);
	EXPECT_NEAR(character->get_global_position().y, 1.0f, GAP_TOLERANCE);
}

TEST_F(PhysicsCharacterTest, AFallThatMovesSidewaysKeepsGoingAlongTheFloor) {
	engine.add_to_root(make_body<StaticBody3D>("Floor", box_shape(Vector3(40, 1, 40)), Vector3(0, -0.5f, 0)));
	auto *character = make_body<SlidingCharacter>("Character", sphere_shape(0.5f), Vector3(0, 0.6f, 0));
	character->set_velocity(Vector3(2, -6, 0));
	engine.add_to_root(character);

	ticks(30);
	EXPECT_NEAR(character->get_global_position().x, 30 * 2 * TICK, 1e-4);
	EXPECT_NEAR(character->get_global_position().y, 0.5f, GAP_TOLERANCE);
	EXPECT_EQ(character->get_velocity(), Vector3(2, 0, 0));
}

TEST_F(PhysicsCharacterTest, OutsideTheTreeMoveAndSlideDoesNothing) {
	auto *character = make_body<CharacterBody3D>("Character", sphere_shape(0.5f), Vector3(1, 2, 3));
	character->set_velocity(Vector3(5, 0, 0));
	EXPECT_FALSE(character->move_and_slide());
	EXPECT_EQ(character->get_position(), Vector3(1, 2, 3));
	EXPECT_EQ(character->get_slide_collision_count(), 0);
	EXPECT_TRUE(character->get_last_slide_collision().is_null());
	memdelete(character);
}

TEST_F(PhysicsCharacterTest, SlideCollisionIndexOutOfRangeIsAnEngineError) {
	auto *character = engine.add_to_root(make_body<CharacterBody3D>("Character", sphere_shape(0.5f), Vector3()));
	EXPECT_TRUE(character->get_slide_collision(0).is_null());
	EXPECT_EQ(engine.count_engine_errors("Index p_slide_idx = 0 is out of bounds (collision_count = 0)."), 1u);
}

} // namespace
