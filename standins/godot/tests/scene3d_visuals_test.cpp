/*
 * Checks the 3D visual classes: ClassDB creates each by name with the expected ancestors, Label3D
 * starts with the engine's defaults and accepts settings by property name, and MeshInstance3D
 * keeps a BoxMesh with its size. The class-chain test is driven by ClassChainCase rows, one per
 * class, each named after the class it creates.
 */
#include "scene3d_test_nodes.hpp"

#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/quad_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;
using namespace scene3d_test;

namespace {

// The class to create by name, and the ancestors is_class must accept for it.
struct ClassChainCase {
	const char *name;
	std::vector<const char *> ancestors;
};

void PrintTo(const ClassChainCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class Scene3DClassChainTest : public Scene3DTest, public ::testing::WithParamInterface<ClassChainCase> {};

// Casts and is_class answer along the engine's class tree.
TEST_P(Scene3DClassChainTest, AnswersForEveryAncestor) {
	const ClassChainCase &row = GetParam();
	// ClassDB creates the object from its name alone; a null result means the name is not
	// registered.
	Object *object = ClassDB::instantiate(row.name);
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class(), String(row.name));
	for (const char *ancestor : row.ancestors) {
		EXPECT_TRUE(object->is_class(ancestor)) << ancestor;
	}
	// Control is outside every row's chain, so one negative check serves all rows.
	EXPECT_FALSE(object->is_class("Control"));
	// Nodes are freed directly. The remaining rows are RefCounted resources, freed when the
	// temporary Ref releases them.
	if (Node *node = Object::cast_to<Node>(object)) {
		memdelete(node);
	} else {
		Ref<RefCounted> release(Object::cast_to<RefCounted>(object));
	}
}

INSTANTIATE_TEST_SUITE_P(Rows, Scene3DClassChainTest,
		::testing::Values(ClassChainCase{ "MeshInstance3D", { "GeometryInstance3D", "VisualInstance3D", "Node3D", "Node" } },
				ClassChainCase{ "Label3D", { "GeometryInstance3D", "VisualInstance3D", "Node3D", "Node" } },
				ClassChainCase{ "Camera3D", { "Node3D", "Node" } },
				ClassChainCase{ "BoxMesh", { "PrimitiveMesh", "Mesh", "Resource", "RefCounted" } },
				ClassChainCase{ "QuadMesh", { "PlaneMesh", "PrimitiveMesh", "Mesh", "Resource" } },
				ClassChainCase{ "ArrayMesh", { "Mesh", "Resource" } },
				ClassChainCase{ "StandardMaterial3D", { "BaseMaterial3D", "Material", "Resource" } }),
		[](const ::testing::TestParamInfo<ClassChainCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(Scene3DTest, Label3DKeepsItsSettingsWithTheEnginesDefaults) {
	Label3D *label = engine.add_to_root(make_named<Label3D>("NameLabel"));
	EXPECT_EQ(label->get_font_size(), 32);
	EXPECT_EQ(label->get_pixel_size(), 0.005f);
	EXPECT_EQ(label->get_modulate(), Color(1, 1, 1, 1));
	EXPECT_EQ(label->get_outline_modulate(), Color(0, 0, 0, 1));
	EXPECT_EQ(label->get_billboard_mode(), BaseMaterial3D::BILLBOARD_DISABLED);

	label->set("text", "Quintus");
	// An int value converts to the billboard enum: 1 is BILLBOARD_ENABLED.
	label->set("billboard", 1);
	label->set("modulate", Color(1, 0, 0, 1));
	EXPECT_EQ(label->get_text(), "Quintus");
	EXPECT_EQ(label->get_billboard_mode(), BaseMaterial3D::BILLBOARD_ENABLED);
	EXPECT_EQ(label->get_modulate(), Color(1, 0, 0, 1));
}

TEST_F(Scene3DTest, MeshInstance3DHoldsItsMesh) {
	MeshInstance3D *instance = engine.add_to_root(make_named<MeshInstance3D>("MeshInstance3D"));
	Ref<BoxMesh> box;
	box.instantiate();
	box->set_size(Vector3(2, 1, 3));
	Ref<StandardMaterial3D> material;
	material.instantiate();
	box->set_material(material);
	// The mesh is set through the property path as an object Variant, and get_mesh then returns it
	// as a Ref.
	instance->set("mesh", Variant(box.ptr()));
	ASSERT_TRUE(instance->get_mesh().is_valid());
	EXPECT_EQ(Object::cast_to<BoxMesh>(instance->get_mesh().ptr())->get_size(), Vector3(2, 1, 3));
	// A fresh QuadMesh is held only by a temporary Ref, so it is freed at the end of the
	// statement. Its default size is 1 by 1.
	EXPECT_EQ(Ref<QuadMesh>(memnew(QuadMesh))->get_size(), Vector2(1, 1));
}

} // namespace
