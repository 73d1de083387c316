/*
 * Drives rigid bodies through the physics tick and compares their motion with Fall, a loop that
 * repeats one integration step in doubles. Most tests add a radius-0.5 ball, and sometimes a
 * 20-by-20 floor whose top face is at y 0, through the PhysicsRigidTest helpers, run a number of
 * ticks, then read the node's global position and the body's velocity. One timing rule runs
 * through them all: the node lags the body by one step, so n ticks show n - 1 steps. Contact
 * reports, freezing, impulses, offset shapes and the project's default gravity are covered too.
 */
#include "physics_test_scene.hpp"

#include <godot_standin/physics_settings.hpp>

#include <gtest/gtest.h>

using namespace godot;
using namespace physics_test;

namespace {

// Bullet's semi-implicit Euler step with the engine's default linear damping 0.1 per second,
// damping first: v *= 1 - 0.1 * dt; v += g * dt; y += v * dt. (The engine damps after adding
// gravity; the two differ by 0.17 % of one tick's gravity.)
struct Fall {
	// The starting height, given by the caller; v starts at rest unless a second value is given.
	double y;
	double v = 0;
	// p_gravity is positive downward, and a negative value makes the body climb. Example: from
	// rest with 9.8, one step leaves v at -9.8 * TICK and lowers y by 9.8 * TICK * TICK.
	void steps(int p_count, double p_gravity) {
		for (int i = 0; i < p_count; ++i) {
			v *= 1.0 - 0.1 * TICK;
			v += -p_gravity * TICK;
			y += v * TICK;
		}
	}
};

class PhysicsRigidTest : public PhysicsTest {
protected:
	RigidBody3D *add_ball(const char *p_name, const Vector3 &p_position) {
		// Adds the ball to the tree at once, so anything the test sets afterwards applies to a
		// body already in the scene.
		return engine.add_to_root(make_body<RigidBody3D>(p_name, sphere_shape(0.5f), p_position));
	}
	StaticBody3D *add_floor() {
		// A box 1 high centred at y -0.5, so its top face lies at y 0.
		return engine.add_to_root(make_body<StaticBody3D>("Floor", box_shape(Vector3(20, 1, 20)), Vector3(0, -0.5f, 0)));
	}
};

struct GravityCase {
	const char *name;
	float gravity_scale;
	int ticks;
};

void PrintTo(const GravityCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class PhysicsRigidGravityTest : public PhysicsRigidTest, public ::testing::WithParamInterface<GravityCase> {};

// The node takes the body's place at the start of each tick, so after n ticks it shows n - 1 steps.
TEST_P(PhysicsRigidGravityTest, FallsAsTheSemiImplicitEulerStepGives) {
	const GravityCase &test_case = GetParam();
	// Starting at 100 with no floor keeps every case in free fall.
	RigidBody3D *ball = add_ball("Ball", Vector3(0, 100, 0));
	ball->set_gravity_scale(test_case.gravity_scale);
	ticks(test_case.ticks);

	Fall expected{ 100.0 };
	// ticks - 1 steps: Full runs 31 ticks and so compares against 30 steps.
	expected.steps(test_case.ticks - 1, 9.8 * test_case.gravity_scale);
	EXPECT_NEAR(ball->get_global_position().y, expected.y, 1e-3);
	EXPECT_NEAR(ball->get_global_position().x, 0.0, 1e-6);
	// The velocity is the body's own, one step ahead of the node.
	expected.steps(1, 9.8 * test_case.gravity_scale);
	EXPECT_NEAR(ball->get_linear_velocity().y, expected.v, 1e-3);
}

// Upward's scale of -1 turns gravity into -9.8, so Fall climbs; None keeps y at 100 and v at 0.
INSTANTIATE_TEST_SUITE_P(Scales, PhysicsRigidGravityTest,
		::testing::Values(GravityCase{ "Full", 1.0f, 31 }, GravityCase{ "Half", 0.5f, 61 }, GravityCase{ "None", 0.0f, 11 },
				GravityCase{ "Upward", -1.0f, 21 }),
		[](const ::testing::TestParamInfo<GravityCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(PhysicsRigidTest, LandsOnAStaticBodyAndRestsThere) {
	add_floor();
	RigidBody3D *ball = add_ball("Ball", Vector3(0, 3, 0));
	ticks(180);
	// A radius-0.5 ball resting on the top face at y 0 has its centre at 0.5.
	EXPECT_NEAR(ball->get_global_position().y, 0.5f, 0.03f);
	EXPECT_NEAR(ball->get_linear_velocity().length(), 0.0f, 0.05f);
}

TEST_F(PhysicsRigidTest, AMaskWithoutTheFloorsLayerFallsThrough) {
	add_floor();
	RigidBody3D *ball = add_ball("Ball", Vector3(0, 3, 0));
	// Mask 2 misses the floor's layer 1, so the ball drops below -5 within 120 ticks.
	ball->set_collision_mask(2);
	ticks(120);
	EXPECT_LT(ball->get_global_position().y, -5.0f);
}

struct ContactCase {
	const char *name;
	bool contact_monitor;
	int32_t max_contacts_reported;
	// The number of body_entered lines expected for the landing.
	size_t reports;
};

void PrintTo(const ContactCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class PhysicsRigidContactTest : public PhysicsRigidTest, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(PhysicsRigidContactTest, ReportsTheLandingOnceWhenMonitoring) {
	const ContactCase &test_case = GetParam();
	StaticBody3D *floor = add_floor();
	// Built but not yet added, so the monitor settings and the watches are all in place before the
	// ball enters the tree.
	RigidBody3D *ball = make_body<RigidBody3D>("Ball", sphere_shape(0.5f), Vector3(0, 2, 0));
	ball->set_contact_monitor(test_case.contact_monitor);
	ball->set_max_contacts_reported(test_case.max_contacts_reported);
	watch(ball, "body_entered");
	watch(ball, "body_exited");
	engine.add_to_root(ball);

	ticks(180);
	EXPECT_EQ(count_lines("body_entered Ball Floor"), test_case.reports);
	EXPECT_EQ(count_lines("body_exited Ball Floor"), 0u);
	// Only a reported landing has a colliding body and contacts to check, and a floor to remove.
	if (test_case.reports > 0) {
		ASSERT_EQ(ball->get_colliding_bodies().size(), 1);
		EXPECT_EQ(static_cast<Object *>(ball->get_colliding_bodies()[0]), floor);
		EXPECT_GE(ball->get_contact_count(), 1);
		EXPECT_LE(ball->get_contact_count(), test_case.max_contacts_reported);

		engine.root()->remove_child(floor); // a body leaving the tree ends the contact at once
		EXPECT_EQ(count_lines("body_exited Ball Floor"), 1u);
		ticks(2);
		EXPECT_EQ(count_lines("body_exited Ball Floor"), 1u);
		// Once out of the tree the floor is no longer owned by the root, so the test frees it
		// itself.
		memdelete(floor);
	}
}

// NoContactsKept shows that a limit of 0 gives no report even with monitoring on.
INSTANTIATE_TEST_SUITE_P(Settings, PhysicsRigidContactTest,
		::testing::Values(ContactCase{ "Monitoring", true, 4, 1 }, ContactCase{ "OneContactKept", true, 1, 1 },
				ContactCase{ "NoContactsKept", true, 0, 0 }, ContactCase{ "MonitorOff", false, 4, 0 }),
		[](const ::testing::TestParamInfo<ContactCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(PhysicsRigidTest, ATransformSetByCodeMovesTheBodyAndKeepsItsVelocity) {
	RigidBody3D *ball = add_ball("Ball", Vector3(0, 100, 0));
	// 20 ticks of free fall build a downward speed past 2 before the ball is moved.
	ticks(20);
	const Vector3 velocity = ball->get_linear_velocity();
	ASSERT_LT(velocity.y, -2.0f);

	ball->set_global_position(Vector3(7, 50, 0));
	EXPECT_EQ(ball->get_linear_velocity(), velocity);
	ticks(2); // one step from the new place, then the node follows
	// Fall continues from the new height with the velocity captured before the move.
	Fall expected{ 50.0, velocity.y };
	expected.steps(1, 9.8);
	EXPECT_NEAR(ball->get_global_position().y, expected.y, 1e-3);
	EXPECT_NEAR(ball->get_global_position().x, 7.0f, 1e-5f);
}

TEST_F(PhysicsRigidTest, AFrozenBodyStaysAndFallsOnceThawed) {
	RigidBody3D *ball = add_ball("Ball", Vector3(0, 10, 0));
	ball->set_freeze_enabled(true);
	// Frozen, the ball keeps its exact position through all 30 ticks.
	ticks(30);
	EXPECT_EQ(ball->get_global_position(), Vector3(0, 10, 0));

	ball->set_freeze_enabled(false);
	// Thawed, it falls from rest at 10 with the same lag as at the start: 11 ticks show 10 steps.
	ticks(11);
	Fall expected{ 10.0 };
	expected.steps(10, 9.8);
	EXPECT_NEAR(ball->get_global_position().y, expected.y, 1e-3);
}

TEST_F(PhysicsRigidTest, ACentralImpulseChangesTheVelocityByImpulseOverMass) {
	RigidBody3D *ball = add_ball("Ball", Vector3(0, 100, 0));
	ball->set_mass(2.0f);
	ball->set_gravity_scale(0.0f);
	ball->apply_central_impulse(Vector3(4, 0, 0));
	// The impulse 4 over mass 2 gives 2 along x at once, with no tick run.
	EXPECT_EQ(ball->get_linear_velocity(), Vector3(2, 0, 0));
	// Setting the velocity replaces it rather than adding to it.
	ball->set_linear_velocity(Vector3(0, 0, -3));
	EXPECT_EQ(ball->get_linear_velocity(), Vector3(0, 0, -3));
}

// The node keeps its offset to a shape placed below its origin.
TEST_F(PhysicsRigidTest, ABodyWithAnOffsetShapeRestsOnThatShape) {
	add_floor();
	RigidBody3D *ball = make_body<RigidBody3D>("Ball", sphere_shape(0.5f), Vector3(0, 4, 0));
	// Locked rotation keeps the shape straight below the origin while the ball settles.
	ball->set_lock_rotation_enabled(true);
	// Child 0 is moved 1 down; with the sphere's centre resting at 0.5, the node sits at 1.5.
	Object::cast_to<Node3D>(ball->get_child(0))->set_position(Vector3(0, -1, 0));
	engine.add_to_root(ball);
	ticks(180);
	EXPECT_NEAR(ball->get_global_position().y, 1.5f, 0.03f);
	EXPECT_NEAR(ball->get_global_position().x, 0.0f, 1e-3f);
}

// The project's default gravity, scaled by the body; the engine's shutdown restores 9.8.
TEST_F(PhysicsRigidTest, FallsAtTheProjectsGravity) {
	// 19.6 times the ball's scale of 0.5 is 9.8, so Fall uses 9.8 for the 20 steps that 21 ticks
	// show.
	standin::PhysicsSettings::set_default_gravity(19.6);
	RigidBody3D *ball = add_ball("Ball", Vector3(0, 100, 0));
	ball->set_gravity_scale(0.5f);
	ticks(21);
	Fall expected{ 100.0 };
	expected.steps(20, 9.8);
	EXPECT_NEAR(ball->get_global_position().y, expected.y, 1e-3);

	engine.restart();
	EXPECT_EQ(standin::PhysicsSettings::get_default_gravity(), 9.8);
}

} // namespace
