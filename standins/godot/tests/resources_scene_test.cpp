#include "temp_project.hpp"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_standin/error_output.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin/resource_registry.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Deleter for std::unique_ptr that frees an instantiated root with memdelete, the release that
// matches memnew-created nodes.
struct TreeDeleter {
	void operator()(Node *p_root) const { memdelete(p_root); }
};
using OwnedTree = std::unique_ptr<Node, TreeDeleter>;

// Converts to std::string so gtest can compare and print the text, including non-ASCII names such
// as "é".
std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

// Lists direct child names in index order, so tests can check both file order and that skipped
// nodes are gone.
std::vector<std::string> child_names(const Node *p_node) {
	std::vector<std::string> names;
	for (int32_t i = 0; i < p_node->get_child_count(); ++i) {
		names.push_back(utf8(p_node->get_child(i)->get_name()));
	}
	return names;
}

class SceneLoading : public ::testing::Test {
protected:
	void SetUp() override {
		standin::ProjectFolder::set_current(project.path());
		standin::set_engine_messages_to_stderr(false);
	}
	void TearDown() override {
		standin::set_engine_messages_to_stderr(true);
		standin::clear_resource_registry();
		standin::ProjectFolder::clear();
	}

	// Defaults to CACHE_MODE_REUSE, so repeated loads return one shared resource unless a test
	// passes another mode. The empty type hint accepts any type.
	static Ref<Resource> load(const String &p_path, ResourceLoader::CacheMode p_mode = ResourceLoader::CACHE_MODE_REUSE) {
		return ResourceLoader::get_singleton()->load(p_path, "", p_mode);
	}
	// Gives a null tree when the load fails instead of using an invalid Ref, so callers can
	// ASSERT_NE on the result. The caller owns the tree.
	static OwnedTree instantiate(const String &p_path) {
		Ref<PackedScene> scene = load(p_path);
		return OwnedTree(scene.is_valid() ? scene->instantiate() : nullptr);
	}

	resources_test::TempProject project;
	standin::EngineMessageCapture errors;
};

TEST_F(SceneLoading, BuildsTheTreeWithTypesParentsAndValues) {
	Ref<Resource> thing;
	thing.instantiate();
	standin::register_resource("res://data/thing.res", thing);
	project.write("main.tscn", R"([gd_scene load_steps=2 format=3 uid="uid://b1"]

[ext_resource type="Resource" path="res://data/thing.res" id="1_thing"]

[node name="Main" type="Node"]
metadata/flag = true
metadata/count = 3
metadata/ratio = 0.5
metadata/title = "Quillmoor é"
metadata/tag = &"tag"
metadata/target = NodePath("Holder/Deep")
metadata/offset = Vector2(1, 2.5)
metadata/position = Vector3(0, 1.5, -2)
metadata/tint = Color(1, 0.5, 0, 1)
metadata/thing = ExtResource("1_thing")

[node name="MultiplayerSyncTimer" type="Timer" parent="."]
wait_time = 0.05
one_shot = true

[node name="Holder" type="Node" parent="."]

[node name="Deep" type="Node" parent="Holder"]
)");

	const OwnedTree root = instantiate("res://main.tscn");
	ASSERT_NE(root, nullptr);
	// Comparing against an empty vector puts any unexpected message text into the failure output.
	EXPECT_EQ(errors.error_texts(), std::vector<std::string>{});
	EXPECT_EQ(utf8(root->get_name()), "Main");
	EXPECT_EQ(utf8(root->get_scene_file_path()), "res://main.tscn");
	// Deep is missing here because parent="Holder" puts it one level down, not under the root.
	EXPECT_EQ(child_names(root.get()), (std::vector<std::string>{ "MultiplayerSyncTimer", "Holder" }));

	Node *timer = root->get_node_or_null("MultiplayerSyncTimer");
	ASSERT_NE(timer, nullptr);
	EXPECT_EQ(utf8(timer->get_class()), "Timer");
	EXPECT_EQ(static_cast<double>(timer->get("wait_time")), 0.05);
	EXPECT_TRUE(static_cast<bool>(timer->get("one_shot")));
	Node *deep = root->get_node_or_null("Holder/Deep");
	ASSERT_NE(deep, nullptr);
	EXPECT_EQ(deep->get_parent(), root->get_node_or_null("Holder"));

	// Each expected value is checked for equality and for Variant type. For example, &"tag" must
	// come back as a StringName and not a String, and 3 must come back as an int.
	const struct {
		const char *key;
		Variant expected;
	} metadata[] = {
		{ "flag", true },
		{ "count", 3 },
		{ "ratio", 0.5 },
		{ "title", String::utf8("Quillmoor é") },
		{ "tag", StringName("tag") },
		{ "target", NodePath("Holder/Deep") },
		{ "offset", Vector2(1, 2.5f) },
		{ "position", Vector3(0, 1.5f, -2) },
		{ "tint", Color(1, 0.5f, 0, 1) },
		{ "thing", thing.ptr() },
	};
	// The key is streamed into each expectation so a failure names the metadata entry.
	for (const auto &[key, expected] : metadata) {
		EXPECT_TRUE(root->has_meta(key)) << key;
		EXPECT_EQ(root->get_meta(key), expected) << key;
		EXPECT_EQ(root->get_meta(key).get_type(), expected.get_type()) << key;
	}
}

TEST_F(SceneLoading, InstancedSubSceneTakesTheNodeNameAndValues) {
	project.write("parts/sub.tscn", R"([gd_scene format=3]

[node name="SubRoot" type="Node"]
metadata/origin = "sub"

[node name="Inner" type="Node" parent="."]
)");
	project.write("main.tscn", R"([gd_scene load_steps=2 format=3]

[ext_resource type="PackedScene" path="parts/sub.tscn" id="1_sub"]

[node name="Main" type="Node"]

[node name="Player" parent="." instance=ExtResource("1_sub")]
metadata/origin = "main"

[node name="Inner" parent="Player"]
metadata/touched = true

[node name="Extra" type="Node" parent="Player/Inner"]
)");

	// Two instances of the same scene, to check that they do not share nodes.
	const OwnedTree first = instantiate("res://main.tscn");
	const OwnedTree second = instantiate("res://main.tscn");
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(errors.error_texts(), std::vector<std::string>{});

	Node *player = first->get_node_or_null("Player");
	ASSERT_NE(player, nullptr);
	EXPECT_EQ(utf8(player->get_scene_file_path()), "res://parts/sub.tscn");
	// The value from the instancing scene ("main") replaces the sub-scene's own "sub".
	EXPECT_EQ(utf8(String(player->get_meta("origin"))), "main");
	Node *inner = first->get_node_or_null("Player/Inner");
	ASSERT_NE(inner, nullptr);
	// Inner comes from the sub-scene, but the outer scene still sets a value on it and gives it
	// the child Extra. Its scene file path stays empty because only the instance root gets one.
	EXPECT_TRUE(static_cast<bool>(inner->get_meta("touched")));
	EXPECT_EQ(child_names(inner), std::vector<std::string>{ "Extra" });
	EXPECT_EQ(utf8(inner->get_scene_file_path()), "");

	EXPECT_NE(second->get_node_or_null("Player/Inner/Extra"), nullptr);
	// Each instantiate builds its own nodes, so the two Player nodes must differ.
	EXPECT_NE(second->get_node_or_null("Player"), player);
}

TEST_F(SceneLoading, UnsupportedPartsAreReportedAndSkipped) {
	project.write("main.tscn", R"([gd_scene format=3]

[node name="Main" type="Node"]
script = ExtResource("1_script")

[node name="Ghost" type="NoSuchClass" parent="."]

[node name="GhostChild" type="Node" parent="Ghost"]

[node name="Kept" type="Node" parent="." groups=["enemies"]]
metadata/kept = true

[connection signal="timeout" from="Kept" to="." method="on_timeout"]
)");

	const OwnedTree root = instantiate("res://main.tscn");
	ASSERT_NE(root, nullptr);
	// Ghost's unknown class drops Ghost and its child GhostChild. Kept stays even though its
	// groups entry is not supported.
	EXPECT_EQ(child_names(root.get()), std::vector<std::string>{ "Kept" });
	EXPECT_TRUE(static_cast<bool>(root->get_node_or_null("Kept")->get_meta("kept")));

	const std::vector<std::string> texts = errors.error_texts();
	const char *expected_mentions[] = { "scripts", "groups", "[connection]",
		"NoSuchClass", "\"Ghost\" is not in the scene" };
	ASSERT_EQ(texts.size(), std::size(expected_mentions)) << ::testing::PrintToString(texts);
	for (const char *mention : expected_mentions) {
		const bool found = std::any_of(texts.begin(), texts.end(), [mention](const std::string &p_text) {
			return p_text.find(mention) != std::string::npos && p_text.find("res://main.tscn:") != std::string::npos;
		});
		EXPECT_TRUE(found) << mention;
	}
}

// Scenes take what settings files refuse (colours without alpha) and the containers both take;
// a bad property is skipped with its reason, the others are kept.
TEST_F(SceneLoading, PropertyValuesOutsideTheSceneFormatAreSkippedWithTheirReason) {
	project.write("main.tscn", R"([gd_scene format=3]

[node name="Main" type="Node"]
metadata/opaque = Color(1, 0.5, 0)
metadata/list = [1, Vector3(1, 2)]
metadata/names = PackedStringArray("a", 1)
metadata/missing = ExtResource("missing")
metadata/reference = ExtResource(1)
metadata/short = Vector2(1)
metadata/kept = 7
metadata/points = PackedVector3Array(1, 2, 3, 4, 5, 6)
metadata/settings = { "speed": 2.5, &"tags": ["a", 1] }
metadata/place = Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6)
)");
	const OwnedTree root = instantiate("res://main.tscn");
	ASSERT_NE(root, nullptr);
	// A three-number Color gets alpha 1.
	EXPECT_EQ(root->get_meta("opaque"), Variant(Color(1, 0.5f, 0, 1)));
	EXPECT_EQ(root->get_meta("kept"), Variant(7));
	// The six flat numbers are grouped in threes into two Vector3 values.
	EXPECT_EQ(root->get_meta("points"), Variant(PackedVector3Array{ Vector3(1, 2, 3), Vector3(4, 5, 6) }));
	const Dictionary settings = static_cast<Dictionary>(root->get_meta("settings"));
	EXPECT_EQ(settings.get("speed"), Variant(2.5));
	EXPECT_EQ(settings.get("tags"), Variant(Array{ "a", 1 }));
	// The first nine numbers form the basis (the identity here) and the last three form the origin
	// (4, 5, 6).
	EXPECT_EQ(root->get_meta("place"), Variant(Transform3D(Basis(), Vector3(4, 5, 6))));

	const struct {
		const char *key;
		int line;
		const char *reason;
	} refused[] = {
		{ "list", 5, "unsupported value [1, Vector3(1, 2)]" },
		{ "names", 6, "unsupported value PackedStringArray(\"a\", 1)" },
		{ "missing", 7, "unknown external resource id \"missing\"" },
		{ "reference", 8, "expected ExtResource(\"id\"), got ExtResource(1)" },
		{ "short", 9, "unsupported value Vector2(1)" },
	};
	std::vector<std::string> expected_errors;
	for (const auto &[key, line, reason] : refused) {
		EXPECT_FALSE(root->has_meta(key)) << key;
		// Messages are compared whole and in order, so the refused properties must be reported in
		// file order with this exact wording.
		expected_errors.push_back("res://main.tscn:" + std::to_string(line) + R"( - Node "Main", property "metadata/)" +
				key + "\": " + reason + ", skipped.");
	}
	EXPECT_EQ(errors.error_texts(), expected_errors);
}

TEST_F(SceneLoading, CacheModesDecideWhetherTheCachedResourceIsShared) {
	project.write("main.tscn", "[gd_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n");

	const Ref<Resource> first = load("res://main.tscn");
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(utf8(first->get_path()), "res://main.tscn");
	EXPECT_EQ(load("res://main.tscn").ptr(), first.ptr());
	EXPECT_EQ(load("main.tscn").ptr(), first.ptr()) << "a relative path is a res:// path";

	// CACHE_MODE_IGNORE parses a fresh resource and leaves the cached one in place, as the next
	// reuse load shows.
	const Ref<Resource> ignored = load("res://main.tscn", ResourceLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(ignored.is_valid());
	EXPECT_NE(ignored.ptr(), first.ptr());
	EXPECT_EQ(load("res://main.tscn").ptr(), first.ptr());

	// CACHE_MODE_REPLACE parses a fresh resource and makes it the cached entry for later reuse
	// loads.
	const Ref<Resource> replacement = load("res://main.tscn", ResourceLoader::CACHE_MODE_REPLACE);
	ASSERT_TRUE(replacement.is_valid());
	EXPECT_NE(replacement.ptr(), first.ptr());
	EXPECT_EQ(load("res://main.tscn").ptr(), replacement.ptr());
	EXPECT_EQ(errors.error_count(), 0U);
}

// The cache does not keep a resource alive: once the last Ref is dropped, the entry is gone, and a
// new load parses the file again.
TEST_F(SceneLoading, CacheForgetsAResourceOnceFreed) {
	project.write("main.tscn", "[gd_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n");
	Ref<Resource> scene = load("res://main.tscn");
	ASSERT_TRUE(ResourceLoader::get_singleton()->has_cached("res://main.tscn"));
	scene.unref();
	EXPECT_FALSE(ResourceLoader::get_singleton()->has_cached("res://main.tscn"));
	EXPECT_TRUE(load("res://main.tscn").is_valid());
}

TEST_F(SceneLoading, PathsThatLoadNothingGiveNullAndAnError) {
	project.write("data.bin", "binary");
	project.write("main.tscn", "[gd_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n");
	project.write("broken.tscn", "[gd_scene format=3]\n\n[node name=\"Main\" type=\"Node\"\n");
	project.write("rootless.tscn", "[gd_scene format=3]\n");
	// loop_a instances loop_b, which instances loop_a again, so loading either one never ends
	// without the cycle check.
	project.write("loop_a.tscn", R"([gd_scene format=3]
[ext_resource type="PackedScene" path="res://loop_b.tscn" id="b"]
[node name="A" type="Node"]
[node name="B" parent="." instance=ExtResource("b")]
)");
	project.write("loop_b.tscn", R"([gd_scene format=3]
[ext_resource type="PackedScene" path="res://loop_a.tscn" id="a"]
[node name="B" type="Node"]
[node name="A" parent="." instance=ExtResource("a")]
)");
	const struct {
		const char *path;
		const char *type_hint;
		const char *error_mention;
	} cases[] = {
		{ "res://missing.tscn", "", "Resource file not found: res://missing.tscn (expected type: unknown)" },
		{ "res://data.bin", "", "No loader found for resource: res://data.bin" },
		{ "user://main.tscn", "", "Resource file not found: user://main.tscn" },
		{ "res://main.tscn", "Node", "is a PackedScene, not a Node" },
		{ "res://broken.tscn", "", "res://broken.tscn:3 - Parse Error" },
		{ "res://rootless.tscn", "", "no root node" },
		{ "res://loop_a.tscn", "", "Cyclic resource inclusion: res://loop_a.tscn" },
	};
	// The capture is cleared for each case, so the mention must come from this path's own load. A
	// substring match is enough because the engine may add more text around it.
	for (const auto &[path, type_hint, error_mention] : cases) {
		errors.clear();
		EXPECT_TRUE(ResourceLoader::get_singleton()->load(path, type_hint).is_null()) << path;
		const std::vector<std::string> texts = errors.error_texts();
		const bool mentioned = std::any_of(texts.begin(), texts.end(),
				[&](const std::string &p_text) { return p_text.find(error_mention) != std::string::npos; });
		EXPECT_TRUE(mentioned) << path << ": " << ::testing::PrintToString(texts);
	}
}

TEST_F(SceneLoading, RegisteredEntriesComeBeforeTheProjectFiles) {
	project.write("screens/home.tscn", "[gd_scene format=3]\n\n[node name=\"FromFile\" type=\"Node\"]\n");
	int factory_calls = 0;
	// The factory runs on each instantiate, not at load time, and its node takes the place of the
	// file's tree.
	standin::register_scene_factory("res://screens/home.tscn", [&factory_calls]() -> Node * {
		++factory_calls;
		Node *node = memnew(Node);
		node->set_name("FromFactory");
		return node;
	});
	Ref<Resource> data;
	data.instantiate();
	standin::register_resource("res://data/level.res", data);

	const Ref<PackedScene> scene = load("res://screens/home.tscn");
	ASSERT_TRUE(scene.is_valid());
	// The registered scene is cached like a loaded one.
	EXPECT_EQ(load("res://screens/home.tscn").ptr(), scene.ptr());
	const OwnedTree first(scene->instantiate());
	const OwnedTree second(scene->instantiate());
	EXPECT_EQ(factory_calls, 2);
	EXPECT_NE(first.get(), second.get());
	EXPECT_EQ(utf8(first->get_name()), "FromFactory");
	// The factory's root still gets the registered path as its scene file path.
	EXPECT_EQ(utf8(first->get_scene_file_path()), "res://screens/home.tscn");

	// Even with CACHE_MODE_IGNORE, the registered object itself comes back, and it takes the
	// registered path. exists() reports it although no such file is on disk.
	EXPECT_EQ(load("res://data/level.res", ResourceLoader::CACHE_MODE_IGNORE).ptr(), data.ptr());
	EXPECT_EQ(utf8(data->get_path()), "res://data/level.res");
	EXPECT_TRUE(ResourceLoader::get_singleton()->exists("res://data/level.res"));

	// After unregistering, the file on disk is read. CACHE_MODE_IGNORE skips the cached registered
	// scene.
	standin::unregister_resource_path("res://screens/home.tscn");
	const Ref<PackedScene> file_scene = load("res://screens/home.tscn", ResourceLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(file_scene.is_valid());
	const OwnedTree from_file(file_scene->instantiate());
	EXPECT_EQ(utf8(from_file->get_name()), "FromFile");
	EXPECT_EQ(errors.error_count(), 0U);
}

} // namespace
