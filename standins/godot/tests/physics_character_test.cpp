#include "physics_test_scene.hpp"

#include <godot_cpp/classes/kinematic_collision3d.hpp>

#include <gtest/gtest.h>

#include <cmath>

using namespace godot;
using namespace physics_test;

namespace {

// The gap the stand-in keeps to surfaces (at least 0.01) plus Bullet's sweep tolerance.
constexpr float GAP_TOLERANCE = 0.015f;
// Bullet's contact normals are off by about 1e-4.
constexpr float VELOCITY_TOLERANCE = 1e-3f;

class PhysicsCharacterTest : public PhysicsTest {
protected:
	// Ticks until the character touches something, at most p_limit ticks; r_ticks says how many ran.
	bool tick_until_contact(const CharacterBody3D *p_character, int p_limit, int &r_ticks) {
		for (r_ticks = 0; r_ticks < p_limit && p_character->get_slide_collision_count() == 0; ++r_ticks) {
			ticks(1);
		}
		return p_character->get_slide_collision_count() > 0;
	}
};

// Wall face at x = 1.5; a sphere of radius 0.5 moving at (5, 0, 3) reaches it on the 7th tick.
TEST_F(PhysicsCharacterTest, AWallTakesThePartOfTheVelocityIntoItAndTheSlideGoesOnAlongIt) {
	StaticBody3D *wall = engine.add_to_root(make_body<StaticBody3D>("Wall", box_shape(Vector3(1, 4, 40)), Vector3(2, 0, 0)));
	auto *character = make_body<SlidingCharacter>("Character", sphere_shape(0.5f), Vector3());
	character->set_velocity(Vector3(5, 0, 3));
	engine.add_to_root(character);

	int ticks_run = 0;
	ASSERT_TRUE(tick_until_contact(character, 20, ticks_run));
	EXPECT_TRUE(character->is_on_wall());
	EXPECT_FALSE(character->is_on_floor());
	EXPECT_NEAR(character->get_velocity().x, 0.0f, VELOCITY_TOLERANCE);
	EXPECT_EQ(character->get_velocity().y, 0.0f);
	EXPECT_NEAR(character->get_velocity().z, 3.0f, VELOCITY_TOLERANCE);
	ASSERT_EQ(character->get_slide_collision_count(), 1);
	Ref<KinematicCollision3D> collision = character->get_slide_collision(0);
	EXPECT_EQ(collision->get_collider(), wall);
	EXPECT_EQ(collision->get_collider_id(), wall->get_instance_id());
	EXPECT_NEAR(collision->get_normal().x, -1.0f, 1e-4f);
	EXPECT_NEAR(collision->get_position().x, 1.5f, GAP_TOLERANCE);
	EXPECT_EQ(character->get_last_slide_collision()->get_collider(), wall);
	EXPECT_EQ(character->get_wall_normal().x, collision->get_normal().x);

	// Along the wall from then on, touching it no more, as the engine's characters do.
	ticks(40 - ticks_run);
	const Vector3 position = character->get_global_position();
	EXPECT_NEAR(position.x, 1.0f, GAP_TOLERANCE); // against the wall, not through it
	EXPECT_LT(position.x, 1.0f);
	EXPECT_NEAR(position.z, 40 * 3 * TICK, 1e-4); // the hit tick's motion along the wall kept too
	EXPECT_NEAR(position.y, 0.0f, 1e-5f);
	EXPECT_NEAR(character->get_velocity().x, 0.0f, VELOCITY_TOLERANCE);
	EXPECT_NEAR(character->get_velocity().z, 3.0f, VELOCITY_TOLERANCE);
	EXPECT_FALSE(character->is_on_wall());
	EXPECT_EQ(character->get_slide_collision_count(), 0);
}

enum class Surroundings {
	WALL, // face at x = 1.5, facing -X
	CORNER, // two walls at 30 degrees either side of the X axis meeting at x = 3
	FLOOR, // top at y = 0
	CEILING, // bottom at y = 1.2
};

struct VelocityCase {
	const char *name;
	Surroundings surroundings;
	Vector3 start;
	Vector3 velocity;
	// The velocity after the first tick with a contact, z compared unsigned; when not exact, only
	// its y, and its horizontal part must neither vanish nor grow.
	Vector3 after;
	bool exact;
	int min_contacts; // in that tick
};

// A vertical wall 0.4 thick whose face passes through p_vertex, turned p_angle about Y from the X
// axis, reaching 6 back from the vertex.
void add_corner_wall(Node *p_parent, const char *p_name, const Vector3 &p_vertex, real_t p_angle) {
	const real_t side = p_angle > 0 ? 1.0f : -1.0f;
	const Vector3 along(-std::cos(p_angle), 0, side * std::sin(std::abs(p_angle)));
	const Vector3 normal(-std::sin(std::abs(p_angle)), 0, -side * std::cos(p_angle));
	StaticBody3D *wall = make_body<StaticBody3D>(p_name, box_shape(Vector3(6, 4, 0.4f)), p_vertex + along * 3.0f - normal * 0.2f);
	wall->set_rotation(Vector3(0, p_angle, 0));
	p_parent->add_child(wall);
}

// The engine's grounded rules: a wall keeps what goes along it, the vertical part too; two walls
// in one move stop it unless it rises or falls; a floor takes a fall, a ceiling a rise.
TEST_F(PhysicsCharacterTest, ContactsChangeTheVelocityAsTheEnginesGroundedModeDoes) {
	const VelocityCase cases[] = {
		{ "slide along one wall", Surroundings::WALL, Vector3(), Vector3(5, 0, 3), Vector3(0, 0, 3), true, 1 },
		{ "rising into a wall keeps the rise", Surroundings::WALL, Vector3(), Vector3(5, 2, 3), Vector3(0, 2, 3), true, 1 },
		{ "falling along a wall keeps the fall", Surroundings::WALL, Vector3(), Vector3(5, -2, 3), Vector3(0, -2, 3), true, 1 },
		{ "a corner stops all motion", Surroundings::CORNER, Vector3(), Vector3(5, 0, 0), Vector3(), true, 2 },
		{ "rising into a corner slides on", Surroundings::CORNER, Vector3(), Vector3(5, 2, 0), Vector3(0, 2, 0), false, 2 },
		{ "falling into a corner slides on", Surroundings::CORNER, Vector3(), Vector3(5, -2, 0), Vector3(0, -2, 0), false, 2 },
		{ "landing removes the vertical part", Surroundings::FLOOR, Vector3(0, 0.6f, 0), Vector3(2, -6, 1), Vector3(2, 0, 1), true, 1 },
		{ "a ceiling ends a rise", Surroundings::CEILING, Vector3(), Vector3(2, 6, 0), Vector3(2, 0, 0), true, 1 },
	};
	for (const VelocityCase &test_case : cases) {
		SCOPED_TRACE(test_case.name);
		Node *scene = engine.add_to_root(memnew(Node));
		switch (test_case.surroundings) {
			case Surroundings::WALL:
				scene->add_child(make_body<StaticBody3D>("Wall", box_shape(Vector3(1, 4, 40)), Vector3(2, 0, 0)));
				break;
			case Surroundings::CORNER:
				add_corner_wall(scene, "Left", Vector3(3, 0, 0), real_t(Math_PI / 6));
				add_corner_wall(scene, "Right", Vector3(3, 0, 0), real_t(-Math_PI / 6));
				break;
			case Surroundings::FLOOR:
				scene->add_child(make_body<StaticBody3D>("Floor", box_shape(Vector3(40, 1, 40)), Vector3(0, -0.5f, 0)));
				break;
			case Surroundings::CEILING:
				scene->add_child(make_body<StaticBody3D>("Ceiling", box_shape(Vector3(40, 1, 40)), Vector3(0, 1.7f, 0)));
				break;
		}
		auto *character = make_body<SlidingCharacter>("Character", sphere_shape(0.5f), test_case.start);
		character->set_velocity(test_case.velocity);
		scene->add_child(character);

		int ticks_run = 0;
		ASSERT_TRUE(tick_until_contact(character, 60, ticks_run));
		const Vector3 velocity = character->get_velocity();
		EXPECT_NEAR(velocity.y, test_case.after.y, VELOCITY_TOLERANCE);
		if (test_case.exact) {
			EXPECT_NEAR(velocity.x, test_case.after.x, VELOCITY_TOLERANCE);
			EXPECT_NEAR(std::abs(velocity.z), test_case.after.z, VELOCITY_TOLERANCE);
		} else {
			const real_t across = Vector3(velocity.x, 0, velocity.z).length();
			EXPECT_GT(across, 0.1f);
			EXPECT_LT(across, Vector3(test_case.velocity.x, 0, test_case.velocity.z).length());
		}
		EXPECT_GE(character->get_slide_collision_count(), test_case.min_contacts);

		scene->queue_free();
		ticks(1);
	}
}

struct WalkCase {
	const char *name;
	bool from_floor;
	float degrees_off_the_wall_normal;
	float speed_along_after;
};

// On the tick after a landing, a wall met within 15 degrees of head-on stops the walk instead of
// sliding along it, as the engine's default wall_min_slide_angle does; off the floor, or further
// off head-on, the part along the wall goes on.
TEST_F(PhysicsCharacterTest, FromTheFloorAWallNearlyHeadOnStopsTheWalk) {
	constexpr float SPEED = 5;
	const WalkCase cases[] = {
		{ "from the floor at 10 degrees", true, 10, 0 },
		{ "from the floor at 20 degrees", true, 20, SPEED * std::sin(20 * float(Math_PI) / 180) },
		{ "in the air at 10 degrees", false, 10, SPEED * std::sin(10 * float(Math_PI) / 180) },
	};
	for (const WalkCase &test_case : cases) {
		SCOPED_TRACE(test_case.name);
		const float radians = test_case.degrees_off_the_wall_normal * float(Math_PI) / 180;
		const Vector3 walk(SPEED * std::cos(radians), 0, SPEED * std::sin(radians));
		Node *scene = engine.add_to_root(memnew(Node));
		if (test_case.from_floor) {
			scene->add_child(make_body<StaticBody3D>("Floor", box_shape(Vector3(40, 1, 40)), Vector3(0, -0.5f, 0)));
		}
		// The wall is 0.05 further than one tick's walk: the second tick meets it.
		const float wall_face = 0.5f + walk.x * float(TICK) + 0.05f;
		scene->add_child(make_body<StaticBody3D>("Wall", box_shape(Vector3(1, 4, 40)), Vector3(wall_face + 0.5f, 0, 0)));
		auto *character = make_body<SlidingCharacter>("Character", sphere_shape(0.5f), Vector3(0, 0.53f, 0));
		character->set_velocity(walk + Vector3(0, test_case.from_floor ? -3.0f : 0.0f, 0)); // lands in the first tick
		scene->add_child(character);

		ticks(1);
		EXPECT_EQ(character->is_on_floor(), test_case.from_floor);
		EXPECT_FALSE(character->is_on_wall());
		ticks(1);
		ASSERT_TRUE(character->is_on_wall());
		EXPECT_NEAR(character->get_velocity().x, 0.0f, VELOCITY_TOLERANCE);
		EXPECT_NEAR(character->get_velocity().z, test_case.speed_along_after, VELOCITY_TOLERANCE);

		scene->queue_free();
		ticks(1);
	}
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
