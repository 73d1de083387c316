/*
 * Loads a text scene file from a temporary project through ResourceLoader and checks that its
 * saved properties reach Node3D, Camera3D and Label3D nodes. The fixture points the project folder
 * at the temporary directory before each test. Afterwards it clears the resource registry and the
 * folder, so loaded resources do not carry over between tests. The message capture collects engine
 * errors for the whole test, so the test can assert a clean load.
 */
#include "temp_project.hpp"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_standin/error_output.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin/resource_registry.hpp>

#include <gtest/gtest.h>

using namespace godot;

namespace {

class Scene3DFileTest : public ::testing::Test {
protected:
	void SetUp() override { standin::ProjectFolder::set_current(project.path()); }
	void TearDown() override {
		standin::clear_resource_registry();
		standin::ProjectFolder::clear();
	}

	resources_test::TempProject project;
	standin::EngineMessageCapture errors;
};

// The way the editor writes 3D nodes: the transform as one value, the rest by name.
TEST_F(Scene3DFileTest, TransformsAndSettingsOfTheSavedFormReachTheNodes) {
	// In each saved Transform3D the first nine numbers are the basis and the last three the
	// origin. The root has scale 2 at (1, 2, 3); the camera has a basis with 0.707107 entries at
	// (0, 4, 5).
	project.write("soldier.tscn", R"([gd_scene format=3 uid="uid://c3"]

[node name="Soldier" type="Node3D"]
transform = Transform3D(2, 0, 0, 0, 2, 0, 0, 0, 2, 1, 2, 3)

[node name="Camera3D" type="Camera3D" parent="."]
transform = Transform3D(1, 0, 0, 0, 0.707107, 0.707107, 0, -0.707107, 0.707107, 0, 4, 5)
current = true
fov = 60.0

[node name="NameLabel" type="Label3D" parent="."]
visible = false
text = "Name"
font_size = 48
billboard = 1
)");
	Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://soldier.tscn");
	ASSERT_TRUE(scene.is_valid());
	Node *root = scene->instantiate();
	ASSERT_NE(root, nullptr);
	Node3D *soldier = Object::cast_to<Node3D>(root);
	ASSERT_NE(soldier, nullptr);
	EXPECT_EQ(soldier->get_position(), Vector3(1, 2, 3));
	EXPECT_EQ(soldier->get_scale(), Vector3(2, 2, 2));

	Camera3D *camera = soldier->get_node<Camera3D>("Camera3D");
	ASSERT_NE(camera, nullptr);
	EXPECT_EQ(camera->get_position(), Vector3(0, 4, 5));
	// The rounded 0.707107 entries leave a small error in the -45 degree pitch, hence the
	// tolerance.
	EXPECT_NEAR(camera->get_rotation_degrees().x, -45.0f, 1e-3f);
	EXPECT_TRUE(camera->is_current());
	EXPECT_EQ(camera->get_fov(), 60.0f);

	Label3D *label = soldier->get_node<Label3D>("NameLabel");
	ASSERT_NE(label, nullptr);
	EXPECT_FALSE(label->is_visible());
	EXPECT_EQ(label->get_text(), "Name");
	EXPECT_EQ(label->get_font_size(), 48);
	// billboard = 1 in the file maps to BILLBOARD_ENABLED.
	EXPECT_EQ(label->get_billboard_mode(), BaseMaterial3D::BILLBOARD_ENABLED);
	EXPECT_EQ(errors.error_count(), 0u);
	// Deleting the root frees the camera and the label with it.
	memdelete(root);
}

} // namespace
