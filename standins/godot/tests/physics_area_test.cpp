#include "physics_test_scene.hpp"

#include <gtest/gtest.h>

using namespace godot;
using namespace physics_test;

namespace {

using Lines = std::vector<std::string>;

class PhysicsAreaTest : public PhysicsTest {
protected:
	// A 2 x 2 x 2 area at the origin, its signals journaled.
	Area3D *add_area() {
		Area3D *area = engine.add_to_root(make_body<Area3D>("Area", box_shape(Vector3(2, 2, 2)), Vector3()));
		// Only the body signals are watched here; tests that need area signals watch those
		// themselves.
		watch(area, "body_entered");
		watch(area, "body_exited");
		return area;
	}
	Lines signal_lines() const {
		Lines lines;
		for (const std::string &line : journal()) {
			// rfind from position 0 is a prefix check, so lines that start with physics_process
			// are dropped.
			if (line.rfind("physics_process", 0) != 0) {
				lines.push_back(line);
			}
		}
		return lines;
	}
};

TEST_F(PhysicsAreaTest, ABodyCrossingTheAreaEntersOnceAndExitsOnce) {
	Area3D *area = add_area();
	// Starts 5 units to the left; the area spans x from -1 to 1 and the sphere's radius is 0.5, so
	// they overlap while x is between -1.5 and 1.5.
	auto *character = make_body<SlidingCharacter>("Runner", sphere_shape(0.5f), Vector3(-5, 0, 0));
	character->set_velocity(Vector3(6, 0, 0)); // 0.1 per tick
	engine.add_to_root(character);

	ticks(50); // x = 0: inside
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Runner" }));
	EXPECT_TRUE(area->overlaps_body(character));
	EXPECT_TRUE(area->has_overlapping_bodies());
	ASSERT_EQ(area->get_overlapping_bodies().size(), 1);
	// The array element is compared as an Object pointer to the same node.
	EXPECT_EQ(static_cast<Object *>(area->get_overlapping_bodies()[0]), character);

	ticks(50); // x = 5: well past
	// There is one entry and one exit, despite the many ticks spent inside the area.
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Runner", "body_exited Area Runner" }));
	EXPECT_FALSE(area->overlaps_body(character));
	EXPECT_FALSE(area->has_overlapping_bodies());
}

// The step that sees the overlap runs after the tick's callbacks; the next tick reports it
// before any _physics_process.
TEST_F(PhysicsAreaTest, OverlapsAreReportedAtTheStartOfTheNextTick) {
	add_area();
	auto *character = engine.add_to_root(make_body<SlidingCharacter>("Inside", sphere_shape(0.5f), Vector3()));
	// The first tick journals only the callback; the overlap it found is still pending.
	ticks(1);
	EXPECT_EQ(journal(), (Lines{ "physics_process Inside" }));
	ticks(1);
	EXPECT_EQ(journal(), (Lines{ "physics_process Inside", "body_entered Area Inside", "physics_process Inside" }));
	(void)character;
}

TEST_F(PhysicsAreaTest, ABodyLeavingTheTreeExitsAtOnceAndOnlyOnce) {
	Area3D *area = add_area();
	StaticBody3D *body = engine.add_to_root(make_body<StaticBody3D>("Crate", box_shape(Vector3(1, 1, 1)), Vector3()));
	ticks(2);
	ASSERT_EQ(signal_lines(), (Lines{ "body_entered Area Crate" }));

	// Removal reports the exit synchronously, with no tick between.
	engine.root()->remove_child(body);
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate", "body_exited Area Crate" }));
	EXPECT_FALSE(area->overlaps_body(body));
	// Later ticks must not report the exit a second time.
	ticks(3);
	EXPECT_EQ(signal_lines().size(), 2u);
	// A node removed from the tree is no longer freed with it, so the test frees it.
	memdelete(body);
}

TEST_F(PhysicsAreaTest, AFreedBodyExitsOnce) {
	add_area();
	StaticBody3D *body = engine.add_to_root(make_body<StaticBody3D>("Crate", box_shape(Vector3(1, 1, 1)), Vector3()));
	ticks(2);
	// queue_free takes effect within the following ticks, and the exit is journaled once.
	body->queue_free();
	ticks(3);
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate", "body_exited Area Crate" }));
}

TEST_F(PhysicsAreaTest, ALayerChangeThatEndsTheOverlapExitsAtTheNextTick) {
	Area3D *area = add_area();
	StaticBody3D *body = engine.add_to_root(make_body<StaticBody3D>("Crate", box_shape(Vector3(1, 1, 1)), Vector3()));
	ticks(2);
	ASSERT_EQ(signal_lines(), (Lines{ "body_entered Area Crate" }));

	body->set_collision_layer(32); // the area's mask is layer 1 only
	ticks(1); // the step sees it
	// One tick after the change the step has seen it, but the exit waits for the start of the next
	// tick.
	EXPECT_EQ(signal_lines().size(), 1u);
	ticks(1);
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate", "body_exited Area Crate" }));
	ticks(3);
	EXPECT_EQ(signal_lines().size(), 2u);

	// Adding layer 32 to the mask brings the body back, so it enters a second time after two
	// ticks.
	area->set_collision_mask(32 | 1);
	ticks(2);
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate", "body_exited Area Crate", "body_entered Area Crate" }));
}

TEST_F(PhysicsAreaTest, MonitoringOffExitsEverythingAtOnceAndSeesNothing) {
	Area3D *area = add_area();
	engine.add_to_root(make_body<StaticBody3D>("Crate", box_shape(Vector3(1, 1, 1)), Vector3()));
	ticks(2);
	area->set_monitoring(false);
	// Turning monitoring off reports the exits at once, without a tick.
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate", "body_exited Area Crate" }));
	ticks(3);
	EXPECT_EQ(signal_lines().size(), 2u);
	// With monitoring off the query returns an empty array and logs one engine error.
	EXPECT_EQ(area->get_overlapping_bodies().size(), 0);
	EXPECT_EQ(engine.count_engine_errors("Can't find overlapping bodies when monitoring is off."), 1u);
}

TEST_F(PhysicsAreaTest, TheAreaLeavingTheTreeExitsItsBodies) {
	Area3D *area = add_area();
	engine.add_to_root(make_body<StaticBody3D>("Crate", box_shape(Vector3(1, 1, 1)), Vector3()));
	ticks(2);
	// Freeing the area itself still journals an exit for each body it held.
	area->queue_free();
	ticks(1);
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate", "body_exited Area Crate" }));
}

TEST_F(PhysicsAreaTest, AreasSeeMonitorableAreas) {
	Area3D *area = add_area();
	// Area signals are watched here in addition to the body signals that add_area connects.
	watch(area, "area_entered");
	watch(area, "area_exited");
	Area3D *other = engine.add_to_root(make_body<Area3D>("Other", sphere_shape(0.5f), Vector3()));
	ticks(2);
	EXPECT_EQ(signal_lines(), (Lines{ "area_entered Area Other" }));
	EXPECT_TRUE(area->overlaps_area(other));
	// The other area is reported as an area, not as a body.
	EXPECT_FALSE(area->has_overlapping_bodies());

	// A non-monitorable area drops out of other areas' overlaps at the next step.
	other->set_monitorable(false);
	ticks(2);
	EXPECT_EQ(signal_lines(), (Lines{ "area_entered Area Other", "area_exited Area Other" }));
}

TEST_F(PhysicsAreaTest, ADisabledShapeIsNotSeen) {
	add_area();
	StaticBody3D *body = make_body<StaticBody3D>("Crate", box_shape(Vector3(1, 1, 1)), Vector3());
	// Disabling the CollisionShape3D at child 0 before the body enters the tree keeps it out of
	// every overlap.
	Object::cast_to<CollisionShape3D>(body->get_child(0))->set_disabled(true);
	engine.add_to_root(body);
	ticks(3);
	EXPECT_TRUE(signal_lines().empty());

	Object::cast_to<CollisionShape3D>(body->get_child(0))->set_disabled(false);
	// Enabling the shape again lets the usual two-tick delay report the entry.
	ticks(2);
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate" }));
}

// A resized shape counts from the next step on, in every body that uses it.
TEST_F(PhysicsAreaTest, AResizedShapeChangesWhatItTouches) {
	// The crate's near face is at x = 1.0; radius 0.25 falls short of it and radius 1.5 reaches
	// past it.
	Ref<SphereShape3D> small = sphere_shape(0.25f);
	Area3D *area = engine.add_to_root(make_body<Area3D>("Area", small, Vector3()));
	watch(area, "body_entered");
	engine.add_to_root(make_body<StaticBody3D>("Crate", box_shape(Vector3(1, 1, 1)), Vector3(1.5f, 0, 0)));
	ticks(3);
	EXPECT_EQ(count_lines("body_entered Area Crate"), 0u);
	// The Ref kept here is the same shape the area uses, so resizing it changes the area.
	small->set_radius(1.5f);
	ticks(2);
	EXPECT_EQ(count_lines("body_entered Area Crate"), 1u);
}

// Two bodies start overlapping in one step; the handler of the first start takes the other body
// out of the tree before its start goes out: that one neither enters nor exits.
TEST_F(PhysicsAreaTest, ABodyTakenOutByAnEnterHandlerNeverEnters) {
	Area3D *area = add_area();
	StaticBody3D *one = engine.add_to_root(make_body<StaticBody3D>("One", box_shape(Vector3(1, 1, 1)), Vector3()));
	StaticBody3D *two = engine.add_to_root(make_body<StaticBody3D>("Two", box_shape(Vector3(1, 1, 1)), Vector3(0.5f, 0, 0)));
	StaticBody3D *taken = nullptr;
	// Which body is reported first is not fixed, so on its first call only, the handler takes out
	// whichever body is the other one.
	area->connect("body_entered", standin::make_function_callable([&](const Variant **p_args, int) {
		if (taken == nullptr) {
			taken = static_cast<Object *>(*p_args[0]) == one ? two : one;
			engine.root()->remove_child(taken);
		}
		return Variant();
	},
										  area));
	ticks(3);
	ASSERT_NE(taken, nullptr);
	const StaticBody3D *kept = taken == one ? two : one;
	// Only the body that stayed is journaled; the removed one neither enters nor exits.
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area " + name_of(kept) }));
	EXPECT_FALSE(area->overlaps_body(taken));
	// The removed body is outside the tree and must be freed here.
	memdelete(taken);
}

TEST_F(PhysicsAreaTest, ABodyMovedByCodeIsSeenWhereItWasMoved) {
	add_area();
	// At x = 10 the unit crate is far away; it overlaps the area only while its centre is within
	// 1.5 of the origin along x.
	StaticBody3D *body = engine.add_to_root(make_body<StaticBody3D>("Crate", box_shape(Vector3(1, 1, 1)), Vector3(10, 0, 0)));
	ticks(3);
	EXPECT_TRUE(signal_lines().empty());
	// A move made by code is picked up at the next step, and x = 0.5 overlaps.
	body->set_global_position(Vector3(0.5f, 0, 0));
	ticks(2);
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate" }));
	// translate moves relative to the current place, to x = 10.5, which is outside again.
	body->translate(Vector3(10, 0, 0));
	ticks(2);
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate", "body_exited Area Crate" }));
}

// The shape sits where its CollisionShape3D node puts it, not at the body's origin.
TEST_F(PhysicsAreaTest, ShapesArePlacedByTheirNodes) {
	add_area();
	// The body sits at x = -10, but its shape node is moved 10 along x, which places the shape at
	// the origin inside the area.
	StaticBody3D *body = make_body<StaticBody3D>("Crate", box_shape(Vector3(1, 1, 1)), Vector3(-10, 0, 0));
	Object::cast_to<Node3D>(body->get_child(0))->set_position(Vector3(10, 0, 0));
	engine.add_to_root(body);
	ticks(2);
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate" }));

	// Putting the shape node back at the body's origin moves the shape to x = -10 and ends the
	// overlap.
	Object::cast_to<Node3D>(body->get_child(0))->set_position(Vector3(0, 0, 0));
	ticks(2);
	EXPECT_EQ(signal_lines(), (Lines{ "body_entered Area Crate", "body_exited Area Crate" }));
}

} // namespace
