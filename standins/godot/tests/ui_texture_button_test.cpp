/*
 * Tests loading a screen scene whose TextureButton, TextureRect, ProgressBar, Label and Button
 * take their properties from a .tscn file, and a user pressing the button. SetUp writes one real 3
 * x 2 PNG under three image paths plus the scene into a temporary project, loads and instantiates
 * the scene into the tree, and journals the Start button's down, pressed and up signals. Engine
 * messages are captured instead of printed, so each test can assert that loading reported no
 * errors. TearDown restores stderr output and clears the project folder.
 */
#include "input_test_nodes.hpp"
#include "temp_project.hpp"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/progress_bar.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/texture_button.hpp>
#include <godot_cpp/classes/texture_rect.hpp>
#include <godot_standin/error_output.hpp>
#include <godot_standin/project.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using namespace godot;
using namespace input_test;

namespace {

// A real 3 x 2 image.
std::string small_png() {
	// Binary mode keeps the PNG bytes unchanged; a missing file leaves the stream failed and the
	// returned string empty.
	std::ifstream stream(std::filesystem::path(GODOT_STANDIN_TEST_DATA_DIR) / "texture_3x2.png", std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// All three external textures point at copies of the same image. Start's offsets give a 60 x 40
// rectangle at (100, 50), and stretch_mode 0 is read back as STRETCH_SCALE.
constexpr const char *SCREEN_SCENE = R"([gd_scene load_steps=4 format=3]

[ext_resource type="Texture2D" path="res://images/up.png" id="1_up"]
[ext_resource type="Texture2D" path="res://images/down.png" id="2_down"]
[ext_resource type="Texture2D" path="res://images/off.png" id="3_off"]

[node name="Screen" type="Control"]
anchors_preset = 15
anchor_right = 1.0
anchor_bottom = 1.0

[node name="Start" type="TextureButton" parent="."]
offset_left = 100.0
offset_top = 50.0
offset_right = 160.0
offset_bottom = 90.0
texture_normal = ExtResource("1_up")
texture_pressed = ExtResource("2_down")
texture_disabled = ExtResource("3_off")
ignore_texture_size = true
stretch_mode = 0

[node name="Gear" type="TextureRect" parent="."]
offset_right = 3.0
offset_bottom = 2.0
rotation = 1.5708
texture = ExtResource("1_up")

[node name="Progress" type="ProgressBar" parent="."]
max_value = 1.0
step = 0.01
value = 0.25
show_percentage = false

[node name="Reason" type="Label" parent="."]
visible = false
text = "Time over"

[node name="Quit" type="Button" parent="."]
disabled = true
text = "Quit"
)";

// The scene above, in the tree, with the button's signals journalled.
class UiTextureButtonTest : public InputTest {
protected:
	void SetUp() override {
		InputTest::SetUp();
		standin::ProjectFolder::set_current(project.path());
		standin::set_engine_messages_to_stderr(false);
		const std::string image = small_png();
		// Requiring more than the 8-byte PNG signature makes a missing data file fail here rather
		// than as an obscure load error later.
		ASSERT_GT(image.size(), 8U);
		for (const char *name : { "images/up.png", "images/down.png", "images/off.png" }) {
			project.write(name, image);
		}
		project.write("screen.tscn", SCREEN_SCENE);
		const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://screen.tscn", "PackedScene");
		ASSERT_TRUE(scene.is_valid());
		screen = engine.add_to_root(scene->instantiate());
		button = Object::cast_to<TextureButton>(screen->get_node_or_null("Start"));
		ASSERT_NE(button, nullptr);
		for (const char *signal : { "button_down", "pressed", "button_up" }) {
			note_signal(button, signal, button);
		}
	}
	void TearDown() override {
		InputTest::TearDown();
		standin::set_engine_messages_to_stderr(true);
		standin::ProjectFolder::clear();
	}

	// Loads by path, so the tests can compare pointers and check that the scene's textures are the
	// very objects the loader returns for those paths.
	static Ref<Texture2D> texture(const char *p_path) { return ResourceLoader::get_singleton()->load(p_path, "Texture2D"); }

	resources_test::TempProject project;
	standin::EngineMessageCapture errors;
	Node *screen = nullptr;
	TextureButton *button = nullptr;
};

TEST_F(UiTextureButtonTest, TheSceneFileSetsTheTexturesAndLayout) {
	EXPECT_EQ(button->get_texture_normal().ptr(), texture("res://images/up.png").ptr());
	EXPECT_EQ(button->get_texture_pressed().ptr(), texture("res://images/down.png").ptr());
	EXPECT_EQ(button->get_texture_disabled().ptr(), texture("res://images/off.png").ptr());
	EXPECT_TRUE(button->get_texture_hover().is_null());
	EXPECT_EQ(button->get_stretch_mode(), TextureButton::STRETCH_SCALE);
	EXPECT_TRUE(button->get_ignore_texture_size());
	// Derived from the offsets: width 160 - 100 = 60 and height 90 - 50 = 40.
	EXPECT_EQ(button->get_global_rect(), Rect2(100, 50, 60, 40));
	EXPECT_EQ(errors.error_count(), 0U);
}

// The other controls a screen's scene file sets up.
TEST_F(UiTextureButtonTest, TheSceneFileSetsTheOtherControls) {
	const auto *gear = Object::cast_to<TextureRect>(screen->get_node_or_null("Gear"));
	const auto *progress = Object::cast_to<ProgressBar>(screen->get_node_or_null("Progress"));
	auto *reason = Object::cast_to<Label>(screen->get_node_or_null("Reason"));
	const auto *quit = Object::cast_to<Button>(screen->get_node_or_null("Quit"));
	ASSERT_TRUE(gear != nullptr && progress != nullptr && reason != nullptr && quit != nullptr);

	EXPECT_EQ(gear->get_texture().ptr(), texture("res://images/up.png").ptr());
	// The scene gives 1.5708 radians, only approximately 90 degrees, hence the tolerance.
	EXPECT_NEAR(gear->get_rotation_degrees(), 90.0, 1e-3);
	EXPECT_DOUBLE_EQ(progress->get_value(), 0.25);
	EXPECT_FALSE(progress->is_percentage_shown());
	EXPECT_EQ(text_of(reason->get_text()), "Time over");
	EXPECT_FALSE(reason->is_visible());
	EXPECT_TRUE(quit->is_disabled());
	EXPECT_EQ(text_of(quit->get_text()), "Quit");
	EXPECT_EQ(errors.error_count(), 0U);

	reason->show();
	EXPECT_TRUE(reason->is_visible_in_tree());
}

// Without ignore_texture_size the first of the normal, pressed and hover textures keeps the
// button at least its size.
TEST_F(UiTextureButtonTest, ATexturesSizeIsTheMinimumUnlessIgnored) {
	button->set_size(Vector2(1, 1));
	EXPECT_EQ(button->get_size(), Vector2(1, 1));

	button->set_ignore_texture_size(false);
	// Turning ignore_texture_size off immediately enlarges the 1 x 1 button to the 3 x 2 texture's
	// minimum.
	EXPECT_EQ(button->get_size(), Vector2(3, 2));

	// With normal and pressed cleared and hover never set, only the disabled texture remains, and
	// it does not count toward the minimum, so 1 x 1 holds again.
	button->set_texture_normal(Ref<Texture2D>());
	button->set_texture_pressed(Ref<Texture2D>());
	button->set_size(Vector2(1, 1));
	EXPECT_EQ(button->get_size(), Vector2(1, 1));
}

struct UserActionCase {
	const char *name;
	bool tap; // else a left click
	bool disabled;
	Journal expected;
};

void PrintTo(const UserActionCase &p_case, std::ostream *r_out) {
	*r_out << p_case.name;
}

// Each parameter case gets the full scene fixture from UiTextureButtonTest.
class UiTextureButtonUserTest : public UiTextureButtonTest, public ::testing::WithParamInterface<UserActionCase> {};

TEST_P(UiTextureButtonUserTest, AUserPressesItUnlessDisabled) {
	const UserActionCase &row = GetParam();
	button->set_disabled(row.disabled);

	if (row.tap) {
		user.tap_on(button);
	} else {
		user.click_on(button);
	}
	// Lets the engine process the queued input before the journal is read.
	engine.iterations(1);

	EXPECT_EQ(journal(), row.expected);
}

// The lambda turns each case's name into the test name. A disabled button must produce an empty
// journal for both a click and a tap.
INSTANTIATE_TEST_SUITE_P(Actions, UiTextureButtonUserTest,
		::testing::Values(UserActionCase{ "click", false, false, { "button_down Start", "pressed Start", "button_up Start" } },
				UserActionCase{ "tap", true, false, { "button_down Start", "pressed Start", "button_up Start" } },
				UserActionCase{ "click_disabled", false, true, {} }, UserActionCase{ "tap_disabled", true, true, {} }),
		[](const ::testing::TestParamInfo<UserActionCase> &p_info) { return std::string(p_info.param.name); });

} // namespace
