/*
 * Checks collision layers and masks on three pairings of objects run through the physics tick,
 * then the one-based layer-number accessors, their range errors and setting body properties by
 * name. The parameterised test builds a pair from a LayerCase row and sets both objects' layers
 * and masks before either enters the tree. It then runs 60 ticks and reads whichever outcome fits
 * the pairing: a signal line for the area, an x position for the character or a y position for the
 * rigid body.
 */
#include "physics_test_scene.hpp"

#include <gtest/gtest.h>

using namespace godot;
using namespace physics_test;

namespace {

// Picks both how the two objects are built and which observation decides whether they met.
enum class Pair {
	AREA_SEES_BODY, // the first object is an area, the second a static body inside it
	CHARACTER_HITS_WALL, // the first moves toward the second, a static wall
	RIGID_LANDS_ON_FLOOR, // the first falls onto the second, a static floor
};

// One table row; meet is the expected outcome written by hand, not something the test computes.
struct LayerCase {
	const char *name;
	Pair pair;
	// Layers and masks are bit sets where layer n is bit n - 1, so 32 is layer 6 alone and 33
	// holds layers 1 and 6.
	uint32_t first_layer;
	uint32_t first_mask;
	uint32_t second_layer;
	uint32_t second_mask;
	bool meet;
};

// Lets gtest print the row's name instead of a raw byte dump when a case fails.
void PrintTo(const LayerCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class PhysicsLayersTest : public PhysicsTest, public ::testing::WithParamInterface<LayerCase> {};

// The engine's rule: the moving or monitoring object's own mask against the other's layer;
// the other's mask plays no part.
TEST_P(PhysicsLayersTest, MeetWhenTheFirstMaskHoldsTheSecondLayer) {
	const LayerCase &test_case = GetParam();
	CollisionObject3D *first = nullptr;
	CollisionObject3D *second = nullptr;
	switch (test_case.pair) {
		case Pair::AREA_SEES_BODY:
			// The area's 2-unit box wholly encloses the 1-unit static box at the same origin, so a
			// matching mask must give exactly one body_entered line.
			first = make_body<Area3D>("First", box_shape(Vector3(2, 2, 2)), Vector3());
			second = make_body<StaticBody3D>("Second", box_shape(Vector3(1, 1, 1)), Vector3());
			// Watched before the area enters the tree, so an entry on the very first tick is still
			// recorded.
			watch(first, "body_entered");
			break;
		case Pair::CHARACTER_HITS_WALL:
			// The radius-0.5 sphere starts at x 0 moving +x at 6 units per second; the wall is 1
			// wide and centred at x 2, so its near face is at 1.5 and a blocked sphere's centre
			// stops near 1.0.
			first = make_body<SlidingCharacter>("First", sphere_shape(0.5f), Vector3());
			Object::cast_to<CharacterBody3D>(first)->set_velocity(Vector3(6, 0, 0));
			second = make_body<StaticBody3D>("Second", box_shape(Vector3(1, 4, 4)), Vector3(2, 0, 0));
			break;
		case Pair::RIGID_LANDS_ON_FLOOR:
			// The ball's bottom starts at y 0.5, above the floor's top face at y 0 (a box 1 high
			// centred at -0.5).
			first = make_body<RigidBody3D>("First", sphere_shape(0.5f), Vector3(0, 1, 0));
			second = make_body<StaticBody3D>("Second", box_shape(Vector3(20, 1, 20)), Vector3(0, -0.5f, 0));
			break;
	}
	// Set while both objects are still outside the tree, so the first tick already uses these
	// bits.
	first->set_collision_layer(test_case.first_layer);
	first->set_collision_mask(test_case.first_mask);
	second->set_collision_layer(test_case.second_layer);
	second->set_collision_mask(test_case.second_mask);
	// The second object goes in first, so it is already in the tree when the area or mover enters.
	engine.add_to_root(second);
	engine.add_to_root(first);

	ticks(60);
	switch (test_case.pair) {
		case Pair::AREA_SEES_BODY:
			EXPECT_EQ(count_lines("body_entered First Second"), test_case.meet ? 1u : 0u);
			break;
		case Pair::CHARACTER_HITS_WALL:
			// A blocked sphere ends with its centre under 1.0; one that passes through keeps going
			// beyond the wall.
			EXPECT_EQ(first->get_global_position().x < 1.0f, test_case.meet) << first->get_global_position().x;
			break;
		case Pair::RIGID_LANDS_ON_FLOOR:
			// A ball resting on the floor keeps its centre near 0.5; one that falls through ends
			// below 0.
			EXPECT_EQ(first->get_global_position().y > 0.0f, test_case.meet) << first->get_global_position().y;
			break;
	}
}

// Worked rows: in AreaSeenOnlyByTheBodysMask the area's mask 2 misses the body's layer 1 although
// the body's mask 2 holds the area's layer 2; in CharacterOnLayerSixHitsLayerSix the mask 33 holds
// the wall's layer 32.
INSTANTIATE_TEST_SUITE_P(Table, PhysicsLayersTest,
		::testing::Values(
				LayerCase{ "AreaMaskHoldsBodyLayer", Pair::AREA_SEES_BODY, 1, 1, 1, 1, true },
				LayerCase{ "AreaMaskMissesBodyLayer", Pair::AREA_SEES_BODY, 1, 2, 1, 1, false },
				LayerCase{ "AreaSeenOnlyByTheBodysMask", Pair::AREA_SEES_BODY, 2, 2, 1, 2, false },
				LayerCase{ "AreaWithoutLayerStillSees", Pair::AREA_SEES_BODY, 0, 1, 1, 0, true },
				LayerCase{ "AreaMissesADeadEnemy", Pair::AREA_SEES_BODY, 1, 1, 32, 1, false },
				LayerCase{ "CharacterMaskHoldsWallLayer", Pair::CHARACTER_HITS_WALL, 1, 1, 1, 1, true },
				LayerCase{ "CharacterMaskMissesWallLayer", Pair::CHARACTER_HITS_WALL, 1, 2, 1, 1, false },
				LayerCase{ "CharacterSeenOnlyByTheWallsMask", Pair::CHARACTER_HITS_WALL, 2, 4, 1, 2, false },
				LayerCase{ "CharacterOnLayerSixHitsLayerSix", Pair::CHARACTER_HITS_WALL, 32, 33, 32, 0, true },
				LayerCase{ "RigidMaskHoldsFloorLayer", Pair::RIGID_LANDS_ON_FLOOR, 1, 1, 1, 1, true },
				LayerCase{ "RigidMaskMissesFloorLayer", Pair::RIGID_LANDS_ON_FLOOR, 1, 2, 1, 1, false },
				LayerCase{ "RigidSeenOnlyByTheFloorsMask", Pair::RIGID_LANDS_ON_FLOOR, 1, 4, 2, 1, false }),
		[](const ::testing::TestParamInfo<LayerCase> &p_info) { return std::string(p_info.param.name); });

// start seeds both layer and mask, layer_number is the one-based index to change, and result is
// the bit set expected afterwards.
struct LayerValueCase {
	const char *name;
	uint32_t start;
	int32_t layer_number;
	bool value;
	uint32_t result;
};

void PrintTo(const LayerValueCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class PhysicsLayerValueTest : public PhysicsTest, public ::testing::WithParamInterface<LayerValueCase> {};

// The same change is applied to layer and mask, so both must come to result and both value getters
// must read back the value set.
TEST_P(PhysicsLayerValueTest, LayerNumbersCountFromOne) {
	const LayerValueCase &test_case = GetParam();
	StaticBody3D *body = memnew(StaticBody3D);
	body->set_collision_layer(test_case.start);
	body->set_collision_mask(test_case.start);
	body->set_collision_layer_value(test_case.layer_number, test_case.value);
	body->set_collision_mask_value(test_case.layer_number, test_case.value);
	EXPECT_EQ(body->get_collision_layer(), test_case.result);
	EXPECT_EQ(body->get_collision_mask(), test_case.result);
	EXPECT_EQ(body->get_collision_layer_value(test_case.layer_number), test_case.value);
	EXPECT_EQ(body->get_collision_mask_value(test_case.layer_number), test_case.value);
	memdelete(body);
}

// SetSixth: 1 with bit 5 added gives 33; SetLast sets bit 31, 0x80000000; ClearUnset clears a bit
// that was already clear and leaves 1.
INSTANTIATE_TEST_SUITE_P(Table, PhysicsLayerValueTest,
		::testing::Values(LayerValueCase{ "SetFirst", 0, 1, true, 1 }, LayerValueCase{ "SetSixth", 1, 6, true, 33 },
				LayerValueCase{ "ClearFirst", 33, 1, false, 32 }, LayerValueCase{ "SetLast", 0, 32, true, 0x80000000u },
				LayerValueCase{ "ClearUnset", 1, 3, false, 1 }),
		[](const ::testing::TestParamInfo<LayerValueCase> &p_info) { return std::string(p_info.param.name); });

// Three out-of-range numbers, 0 and 33 on the setters and 33 on the getter, each log the same
// engine error; the getter returns false and both bit sets keep their default of 1.
TEST_F(PhysicsTest, LayerNumbersOutsideOneToThirtyTwoAreEngineErrors) {
	StaticBody3D *body = memnew(StaticBody3D);
	body->set_collision_layer_value(0, true);
	body->set_collision_mask_value(33, true);
	EXPECT_FALSE(body->get_collision_layer_value(33));
	EXPECT_EQ(body->get_collision_layer(), 1u);
	EXPECT_EQ(body->get_collision_mask(), 1u);
	EXPECT_EQ(engine.count_engine_errors("Collision layer number must be between 1 and 32 inclusive."), 3u);
	memdelete(body);
}

// Sets values by property name, as a scene loader would, and checks that the int and double values
// reach the typed getters.
TEST_F(PhysicsTest, ScenesSetLayersShapesAndVelocitiesThroughProperties) {
	StaticBody3D *body = memnew(StaticBody3D);
	body->set("collision_layer", 3);
	body->set("collision_mask", 5);
	EXPECT_EQ(body->get_collision_layer(), 3u);
	EXPECT_EQ(body->get_collision_mask(), 5u);
	CollisionShape3D *shape = memnew(CollisionShape3D);
	shape->set("shape", sphere_shape(2.0f));
	shape->set("disabled", true);
	ASSERT_TRUE(shape->get_shape().is_valid());
	EXPECT_TRUE(shape->is_disabled());
	// The shape becomes the body's child, so deleting the body also frees it.
	body->add_child(shape);
	memdelete(body);

	RigidBody3D *rigid = memnew(RigidBody3D);
	rigid->set("gravity_scale", 0.25);
	rigid->set("contact_monitor", true);
	rigid->set("max_contacts_reported", 2);
	rigid->set("mass", 3.0);
	EXPECT_EQ(rigid->get_gravity_scale(), 0.25f);
	EXPECT_TRUE(rigid->is_contact_monitor_enabled());
	EXPECT_EQ(rigid->get_max_contacts_reported(), 2);
	EXPECT_EQ(rigid->get_mass(), 3.0f);
	memdelete(rigid);

	Area3D *area = memnew(Area3D);
	area->set("monitoring", false);
	area->set("monitorable", false);
	EXPECT_FALSE(area->is_monitoring());
	EXPECT_FALSE(area->is_monitorable());
	memdelete(area);
}

} // namespace
