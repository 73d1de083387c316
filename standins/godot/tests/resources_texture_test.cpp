#include "resource_test_classes.hpp"
#include "temp_project.hpp"

#include <godot_cpp/classes/compressed_texture2d.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_standin/error_output.hpp>
#include <godot_standin/project.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace godot;

namespace {

std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

// A real 3 x 2 RGB image.
std::string small_png() {
	// Reads the whole file in binary mode. If the file cannot be opened the string is empty, and
	// SetUp's size check catches that.
	std::ifstream stream(std::filesystem::path(GODOT_STANDIN_TEST_DATA_DIR) / "texture_3x2.png", std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

class PngTextures : public ::testing::Test {
protected:
	void SetUp() override {
		resources_test::register_resource_test_classes();
		standin::ProjectFolder::set_current(project.path());
		standin::set_engine_messages_to_stderr(false);
		const std::string image = small_png();
		// More than 8 bytes, the length of the PNG signature, shows that the image was really
		// read.
		ASSERT_GT(image.size(), 8U);
		project.write("art/icon.png", image);
	}
	void TearDown() override {
		standin::set_engine_messages_to_stderr(true);
		standin::ProjectFolder::clear();
	}

	// Defaults to a Texture2D hint with the default cache mode, so repeated loads share one
	// texture.
	static Ref<Resource> load(const String &p_path, const String &p_type_hint = "Texture2D") {
		return ResourceLoader::get_singleton()->load(p_path, p_type_hint);
	}

	resources_test::TempProject project;
	standin::EngineMessageCapture errors;
};

TEST_F(PngTextures, LoadAsACachedTextureOfTheImageSize) {
	const Ref<Texture2D> texture = load("res://art/icon.png");
	ASSERT_TRUE(texture.is_valid());
	EXPECT_EQ(utf8(texture->get_class()), "CompressedTexture2D");
	EXPECT_EQ(texture->get_width(), 3);
	EXPECT_EQ(texture->get_height(), 2);
	EXPECT_EQ(texture->get_size(), Vector2(3, 2));
	EXPECT_EQ(utf8(texture->get_path()), "res://art/icon.png");
	// An empty hint still returns the cached texture object.
	EXPECT_EQ(load("res://art/icon.png", "").ptr(), texture.ptr());
	EXPECT_TRUE(ResourceLoader::get_singleton()->exists("res://art/icon.png", "Texture2D"));
	EXPECT_EQ(errors.error_count(), 0U);
}

// The texture is loaded before the scene, so the scene's ExtResource must resolve to that cached
// object and not load a second one.
TEST_F(PngTextures, SceneTexturesAreTheLoadersTexture) {
	project.write("main.tscn", R"([gd_scene load_steps=2 format=3]

[ext_resource type="Texture2D" path="res://art/icon.png" id="1_icon"]

[node name="Main" type="ProbeHolder"]
data = ExtResource("1_icon")
)");
	const Ref<Texture2D> texture = load("res://art/icon.png");
	const Ref<PackedScene> scene = load("res://main.tscn", "PackedScene");
	ASSERT_TRUE(scene.is_valid());
	// A raw pointer that is freed by hand at the end of the test.
	Node *root = scene->instantiate();
	ASSERT_NE(root, nullptr);
	auto *holder = Object::cast_to<resources_test::ProbeHolder>(root);
	ASSERT_NE(holder, nullptr);
	EXPECT_EQ(holder->get_data().ptr(), texture.ptr());
	memdelete(root);
	EXPECT_EQ(errors.error_count(), 0U);
}

TEST_F(PngTextures, FilesThatAreNoPngGiveTheEngineErrors) {
	project.write("art/broken.png", "not an image at all");
	// The first 20 bytes keep the PNG signature but cut off the rest of the image.
	project.write("art/cut.png", small_png().substr(0, 20));
	const struct {
		const char *path;
		const char *error;
	} cases[] = {
		{ "res://art/broken.png", "Failed loading resource: res://art/broken.png. Make sure resources have been imported "
								  "by opening the project in the editor at least once." },
		{ "res://art/cut.png", "Failed loading resource: res://art/cut.png. Make sure resources have been imported by "
							   "opening the project in the editor at least once." },
		{ "res://art/missing.png", "Resource file not found: res://art/missing.png (expected type: Texture2D)" },
	};
	// A failed load must give exactly one error and must leave no cache entry for the path.
	for (const auto &[path, error] : cases) {
		SCOPED_TRACE(path);
		errors.clear();
		EXPECT_TRUE(load(path).is_null());
		EXPECT_EQ(errors.error_texts(), std::vector<std::string>{ error });
		EXPECT_FALSE(ResourceLoader::get_singleton()->has_cached(path));
	}
}

} // namespace
