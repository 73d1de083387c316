#include "physics_test_scene.hpp"
#include "temp_project.hpp"

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_standin/project.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;
using namespace physics_test;

namespace {

// As the editor writes a level: an island, a jewel above it, an area around the jewel's landing
// place and a character, with their shapes as sub-resources.
constexpr const char *LEVEL_SCENE = R"([gd_scene load_steps=5 format=3 uid="uid://level"]

[sub_resource type="BoxShape3D" id="BoxShape3D_island"]
size = Vector3(20, 1, 20)

[sub_resource type="SphereShape3D" id="SphereShape3D_jewel"]
radius = 0.25

[sub_resource type="CapsuleShape3D" id="CapsuleShape3D_body"]
radius = 0.4
height = 1.8

[sub_resource type="BoxShape3D" id="BoxShape3D_pickup"]

[node name="Level" type="Node3D"]

[node name="Island" type="StaticBody3D" parent="."]
transform = Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -0.5, 0)
collision_layer = 3

[node name="CollisionShape3D" type="CollisionShape3D" parent="Island"]
shape = SubResource("BoxShape3D_island")

[node name="Jewel" type="RigidBody3D" parent="."]
transform = Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 4, 0)
gravity_scale = 2.0
lock_rotation = true
contact_monitor = true
max_contacts_reported = 2

[node name="CollisionShape3D" type="CollisionShape3D" parent="Jewel"]
shape = SubResource("SphereShape3D_jewel")

[node name="Pickup" type="Area3D" parent="."]
collision_layer = 0
collision_mask = 1

[node name="CollisionShape3D" type="CollisionShape3D" parent="Pickup"]
shape = SubResource("BoxShape3D_pickup")

[node name="Character" type="CharacterBody3D" parent="."]
transform = Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 1, 0)
collision_mask = 2
velocity = Vector3(0, -3, 0)

[node name="CollisionShape3D" type="CollisionShape3D" parent="Character"]
transform = Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0.9, 0)
shape = SubResource("CapsuleShape3D_body")
)";

class PhysicsSceneTest : public PhysicsTest {
protected:
	void SetUp() override {
		// The base SetUp runs first and the base TearDown last, so the project folder setting sits
		// inside the engine's lifetime.
		PhysicsTest::SetUp();
		standin::ProjectFolder::set_current(project.path());
		project.write("level.tscn", LEVEL_SCENE);
	}
	void TearDown() override {
		standin::ProjectFolder::clear();
		PhysicsTest::TearDown();
	}

	// Created with the fixture, before SetUp, so its path is already known when SetUp points the
	// project folder at it.
	resources_test::TempProject project;
};

TEST_F(PhysicsSceneTest, ALoadedLevelHasItsShapesLayersAndBodySettings) {
	const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://level.tscn");
	ASSERT_TRUE(scene.is_valid());
	Node *level = engine.add_to_root(scene->instantiate());
	// An empty error list shows that every property line in the scene was accepted.
	EXPECT_EQ(engine.engine_errors(), std::vector<std::string>{});

	auto *island = Object::cast_to<StaticBody3D>(level->get_node_or_null("Island"));
	auto *jewel = Object::cast_to<RigidBody3D>(level->get_node_or_null("Jewel"));
	auto *pickup = Object::cast_to<Area3D>(level->get_node_or_null("Pickup"));
	auto *character = Object::cast_to<CharacterBody3D>(level->get_node_or_null("Character"));
	ASSERT_NE(island, nullptr);
	ASSERT_NE(jewel, nullptr);
	ASSERT_NE(pickup, nullptr);
	ASSERT_NE(character, nullptr);
	EXPECT_EQ(island->get_collision_layer(), 3u);
	EXPECT_EQ(jewel->get_gravity_scale(), 2.0f);
	EXPECT_EQ(jewel->get_max_contacts_reported(), 2);
	EXPECT_EQ(character->get_velocity(), Vector3(0, -3, 0));
	Ref<CapsuleShape3D> capsule = Object::cast_to<CollisionShape3D>(character->get_node_or_null("CollisionShape3D"))->get_shape();
	ASSERT_TRUE(capsule.is_valid());
	EXPECT_EQ(capsule->get_radius(), 0.4f);
	EXPECT_EQ(capsule->get_height(), 1.8f);
	// The pickup's box sub-resource sets no size, so it keeps the default of 1 on each side.
	EXPECT_EQ(Ref<BoxShape3D>(Object::cast_to<CollisionShape3D>(pickup->get_child(0))->get_shape())->get_size(), Vector3(1, 1, 1));

	watch(jewel, "body_entered");
	watch(pickup, "body_entered");
	ticks(120);
	// The jewel's radius of 0.25 on the island's top face at y 0 puts its centre at 0.25.
	EXPECT_NEAR(jewel->get_global_position().y, 0.25f, 0.03f);
	EXPECT_EQ(count_lines("body_entered Jewel Island"), 1u);
	// The jewel falls through the 1-unit box around the origin; the area's mask 1 holds the
	// jewel's layer.
	EXPECT_EQ(count_lines("body_entered Pickup Jewel"), 1u);
	EXPECT_EQ(count_lines("body_entered Pickup Island"), 1u); // layer 3 holds layer 1

	// Outside a physics tick the move takes the process frame's delta: 1.5 down, but mask 2
	// holds the island's layer 3, so the capsule's foot (0.9 below its centre) stays on it.
	engine.process_frames(1, 0.5);
	character->move_and_slide();
	EXPECT_TRUE(character->is_on_floor());
	EXPECT_NEAR(character->get_global_position().y, 0.0f, 0.015f);
}

} // namespace
