/*
 * Tests sub_resource sections in text scenes: values that point at SubResource ids and NodePaths,
 * the sharing of sub-resources between instances unless they are local to the scene, and scenes
 * refused with the engine's own error texts. SetUp registers the test classes ProbeResource and
 * ProbeHolder before any load so that their type names resolve, then points the project folder at
 * the temporary project. load_scene uses CACHE_MODE_IGNORE, so each load parses the file again.
 * holder and probe turn nodes and Variant values into the test classes, so results can be compared
 * by object pointer.
 */
#include "resource_test_classes.hpp"
#include "temp_project.hpp"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_standin/error_output.hpp>
#include <godot_standin/project.hpp>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace godot;
using resources_test::ProbeHolder;
using resources_test::ProbeResource;

namespace {

// Deleter for std::unique_ptr that frees an instantiated root with memdelete.
struct TreeDeleter {
	void operator()(Node *p_root) const { memdelete(p_root); }
};
using OwnedTree = std::unique_ptr<Node, TreeDeleter>;

std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

// Fixture shared with the parameterised BrokenSubResources cases below.
class SubResourceScenes : public ::testing::Test {
protected:
	void SetUp() override {
		resources_test::register_resource_test_classes();
		standin::ProjectFolder::set_current(project.path());
		standin::set_engine_messages_to_stderr(false);
	}
	void TearDown() override {
		standin::set_engine_messages_to_stderr(true);
		standin::ProjectFolder::clear();
	}

	static Ref<PackedScene> load_scene(const String &p_path) {
		return ResourceLoader::get_singleton()->load(p_path, "", ResourceLoader::CACHE_MODE_IGNORE);
	}
	// Casts the root, or the node at p_path under it, to ProbeHolder. The result is null when the
	// node is missing or is some other class.
	static ProbeHolder *holder(const OwnedTree &p_root, const char *p_path = nullptr) {
		return Object::cast_to<ProbeHolder>(p_path == nullptr ? p_root.get() : p_root->get_node_or_null(NodePath(p_path)));
	}
	// Wraps a value taken from an array or dictionary as a Ref<ProbeResource>, so it can be
	// compared by pointer with other references.
	static Ref<ProbeResource> probe(const Variant &p_value) { return Ref<ProbeResource>(p_value); }

	resources_test::TempProject project;
	standin::EngineMessageCapture errors;
};

TEST_F(SubResourceScenes, ValuesReferToSubResourcesAndNodePaths) {
	project.write("main.tscn", R"([gd_scene load_steps=3 format=3]

[sub_resource type="ProbeResource" id="Inner_a"]
amount = 3
target = NodePath("../Other:position")
tracks/0/type = "value"
tracks/0/keys = Object(Unknown, "x": 1)

[sub_resource type="ProbeResource" id="Outer_b"]
data = SubResource("Inner_a")
list = [SubResource("Inner_a"), { &"inner": SubResource("Inner_a") }]
metadata/note = "outer"

[node name="Main" type="ProbeHolder"]
target = NodePath("Child")
data = SubResource("Outer_b")

[node name="Child" type="ProbeHolder" parent="."]
target = NodePath("/root/Main")
list = [SubResource("Inner_a")]
)");
	const Ref<PackedScene> scene = load_scene("res://main.tscn");
	ASSERT_TRUE(scene.is_valid());
	// The tracks/0 lines and the Object(...) value must load without any message.
	EXPECT_EQ(errors.error_texts(), std::vector<std::string>{}) << "track lines and unknown values go quietly";

	const OwnedTree root(scene->instantiate());
	ASSERT_NE(holder(root), nullptr);
	EXPECT_EQ(holder(root)->get_target(), NodePath("Child"));
	// The NodePath is stored as written and resolves relative to the node that holds it.
	EXPECT_EQ(holder(root)->get_node_or_null(holder(root)->get_target()), holder(root, "Child"));
	EXPECT_EQ(holder(root, "Child")->get_target(), NodePath("/root/Main"));

	const Ref<ProbeResource> outer = holder(root)->get_data();
	ASSERT_TRUE(outer.is_valid());
	// A sub-resource's path is the scene path, then "::", then its id.
	EXPECT_EQ(utf8(outer->get_path()), "res://main.tscn::Outer_b");
	EXPECT_EQ(utf8(String(outer->get_meta("note"))), "outer");
	const Ref<ProbeResource> inner = outer->get_data();
	ASSERT_TRUE(inner.is_valid());
	EXPECT_EQ(inner->get_amount(), 3);
	EXPECT_EQ(inner->get_target(), NodePath("../Other:position"));
	// Every SubResource("Inner_a") reference, whether in data, in a list, under a StringName
	// dictionary key or on another node, yields the one object made for that id.
	EXPECT_EQ(probe(outer->get_list()[0]).ptr(), inner.ptr());
	EXPECT_EQ(probe(static_cast<Dictionary>(outer->get_list()[1]).get(StringName("inner"))).ptr(), inner.ptr());
	EXPECT_EQ(probe(holder(root, "Child")->get_list()[0]).ptr(), inner.ptr());
}

// As in the engine, the scene's resources are shared by all its instances unless they are local
// to the scene: then each instance has one copy of its own, shared inside the instance.
TEST_F(SubResourceScenes, InstancesShareSubResourcesUnlessLocalToTheScene) {
	project.write("main.tscn", R"([gd_scene format=3]

[sub_resource type="ProbeResource" id="Shared"]
amount = 1

[sub_resource type="ProbeResource" id="Local"]
resource_local_to_scene = true
resource_name = "local one"
amount = 5
data = SubResource("Shared")

[node name="Main" type="ProbeHolder"]
data = SubResource("Local")
list = [SubResource("Local"), SubResource("Shared")]

[node name="Child" type="ProbeHolder" parent="."]
data = SubResource("Shared")
list = [SubResource("Local")]
)");
	const Ref<PackedScene> scene = load_scene("res://main.tscn");
	ASSERT_TRUE(scene.is_valid());
	const OwnedTree first(scene->instantiate());
	const OwnedTree second(scene->instantiate());
	EXPECT_EQ(errors.error_texts(), std::vector<std::string>{});

	const Ref<ProbeResource> shared = holder(first, "Child")->get_data();
	ASSERT_TRUE(shared.is_valid());
	// Shared is one object for all instances of the scene.
	EXPECT_EQ(holder(second, "Child")->get_data().ptr(), shared.ptr());
	EXPECT_EQ(probe(holder(first)->get_list()[1]).ptr(), shared.ptr());

	const Ref<ProbeResource> local = holder(first)->get_data();
	const Ref<ProbeResource> other_local = holder(second)->get_data();
	ASSERT_TRUE(local.is_valid());
	ASSERT_TRUE(other_local.is_valid());
	// Local is copied once per instance, so the two trees hold different objects.
	EXPECT_NE(local.ptr(), other_local.ptr());
	EXPECT_EQ(probe(holder(first)->get_list()[0]).ptr(), local.ptr());
	// Inside one instance, every node that refers to Local gets that instance's single copy.
	EXPECT_EQ(probe(holder(first, "Child")->get_list()[0]).ptr(), local.ptr());
	EXPECT_EQ(probe(holder(second, "Child")->get_list()[0]).ptr(), other_local.ptr());
	EXPECT_EQ(local->get_amount(), 5);
	EXPECT_EQ(utf8(local->get_name()), "local one");
	EXPECT_TRUE(local->is_local_to_scene());
	EXPECT_EQ(local->get_data().ptr(), shared.ptr()) << "the copy is shallow";
	EXPECT_EQ(utf8(local->get_path()), "") << "a copy has no path";
}

// One refused scene: its gtest name, the text placed after the header, the values of the root
// node, and the exact errors expected in order.
struct BrokenSceneCase {
	const char *name;
	const char *sections; // between the header and the root node
	const char *root_values;
	std::vector<std::string> errors;
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const BrokenSceneCase &p_case, std::ostream *r_stream) {
	*r_stream << p_case.name;
}

// Reuses SubResourceScenes' SetUp and TearDown for each parameter.
class BrokenSubResources : public SubResourceScenes, public ::testing::WithParamInterface<BrokenSceneCase> {};

// The engine refuses the whole scene for these, with its own words.
TEST_P(BrokenSubResources, RefuseTheSceneWithTheEngineErrors) {
	const BrokenSceneCase &broken = GetParam();
	project.write("main.tscn", std::string("[gd_scene format=3]\n\n") + broken.sections + "\n[node name=\"Main\" type=\"ProbeHolder\"]\n" + broken.root_values + "\n");
	EXPECT_TRUE(load_scene("res://main.tscn").is_null());
	EXPECT_EQ(errors.error_texts(), broken.errors);
}

// Condition text that comes before the parse error when an id is unknown, both in a node and in a
// section that names a later id.
const std::string unknown_id_condition = "Condition \"!int_resources.has(id)\" is true. Returning: ERR_INVALID_PARAMETER";

// Each case is named by its name field, so test names read like
// BrokenSubResources/Cases/UnknownType.
INSTANTIATE_TEST_SUITE_P(Cases, BrokenSubResources,
		::testing::Values(
				BrokenSceneCase{ "UnknownIdInANode", "", "list = [1, SubResource(\"Missing\")]",
						{ unknown_id_condition, "res://main.tscn:5 - Parse Error: " } },
				BrokenSceneCase{ "IdDefinedLater", "[sub_resource type=\"ProbeResource\" id=\"A\"]\ndata = SubResource(\"B\")\n\n"
												   "[sub_resource type=\"ProbeResource\" id=\"B\"]\n",
						"", { unknown_id_condition, "res://main.tscn:4 - Parse Error: " } },
				BrokenSceneCase{ "UnknownType", "[sub_resource type=\"NoSuchResource\" id=\"A\"]\n", "",
						{ "Cannot get class 'NoSuchResource'.",
								"res://main.tscn:3 - Parse Error: Can't create sub resource of type 'NoSuchResource'" } },
				BrokenSceneCase{ "NodeType", "[sub_resource type=\"ProbeHolder\" id=\"A\"]\n", "",
						{ "res://main.tscn:3 - Parse Error: Can't create sub resource of type 'ProbeHolder' as it's not a "
						  "resource type" } },
				BrokenSceneCase{ "MissingId", "[sub_resource type=\"ProbeResource\"]\n", "",
						{ "res://main.tscn:3 - Parse Error: Missing 'id' in external resource tag" } }),
		[](const ::testing::TestParamInfo<BrokenSceneCase> &p_info) { return std::string(p_info.param.name); });

} // namespace
