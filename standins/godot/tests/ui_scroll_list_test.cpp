#include "input_test_nodes.hpp"
#include "temp_project.hpp"

#include <godot_cpp/classes/color_rect.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scroll_container.hpp>
#include <godot_cpp/classes/v_scroll_bar.hpp>
#include <godot_standin/project.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace godot;
using namespace input_test;

namespace {

constexpr const char *CHAT_SCENE = R"([gd_scene format=3]

[node name="Chat" type="Control"]
offset_right = 400.0
offset_bottom = 300.0

[node name="ScrollContainer" type="ScrollContainer" parent="."]
offset_right = 300.0
offset_bottom = 100.0
horizontal_scroll_mode = 0

[node name="ChatMessagesList" type="ItemList" parent="ScrollContainer"]
size_flags_horizontal = 3
auto_height = true

[node name="Backdrop" type="ColorRect" parent="."]
offset_top = 100.0
offset_right = 300.0
offset_bottom = 110.0
color = Color(0.2, 0.4, 0.6, 0.8)
)";

// A chat from a scene file: a 300 x 100 scroll container holding a list as wide as the room its
// bar leaves and as high as its rows (20 each), with its vertical bar's "changed" journalled.
class UiScrollListTest : public InputTest {
protected:
	void SetUp() override {
		InputTest::SetUp();
		standin::ProjectFolder::set_current(project.path());
		project.write("chat.tscn", CHAT_SCENE);
		const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://chat.tscn", "PackedScene");
		ASSERT_TRUE(scene.is_valid());
		chat = engine.add_to_root(scene->instantiate());
		scroll = Object::cast_to<ScrollContainer>(chat->get_node_or_null("ScrollContainer"));
		list = Object::cast_to<ItemList>(chat->get_node_or_null("ScrollContainer/ChatMessagesList"));
		ASSERT_TRUE(scroll != nullptr && list != nullptr);
		bar = scroll->get_v_scroll_bar();
		ASSERT_NE(bar, nullptr);
		engine.iterations(1);
		note_signal(bar, "changed", scroll);
	}
	void TearDown() override {
		InputTest::TearDown();
		standin::ProjectFolder::clear();
	}

	void add_lines(int p_count) {
		for (int i = 0; i < p_count; ++i) {
			list->add_item("line " + String::num_int64(i), Ref<Texture2D>(), false);
		}
	}

	resources_test::TempProject project;
	Node *chat = nullptr;
	ScrollContainer *scroll = nullptr;
	ItemList *list = nullptr;
	VScrollBar *bar = nullptr;
};

// The bar's maximum follows the content at the next sort (end of frame), once however many
// rows were added; its page is the container's height, never more than the maximum; each
// change of either raises "changed". The shown bar narrows the list by its thickness.
TEST_F(UiScrollListTest, TheBarFollowsTheContentHeightAtTheNextSort) {
	add_lines(3);
	EXPECT_DOUBLE_EQ(bar->get_max(), 0.0); // not sorted yet
	engine.iterations(1);
	EXPECT_DOUBLE_EQ(bar->get_max(), 60.0);
	EXPECT_DOUBLE_EQ(bar->get_page(), 60.0);
	EXPECT_FALSE(bar->is_visible());
	EXPECT_EQ(list->get_size(), Vector2(300, 60));

	add_lines(4);
	engine.iterations(1);
	EXPECT_DOUBLE_EQ(bar->get_max(), 140.0);
	EXPECT_DOUBLE_EQ(bar->get_page(), 100.0);
	EXPECT_TRUE(bar->is_visible());
	EXPECT_EQ(list->get_size(), Vector2(292, 140));

	engine.iterations(1);
	EXPECT_EQ(journal(), Journal(4, "changed ScrollContainer"));
}

// A scroll past the end stops at max - page and moves the content up at the next sort.
TEST_F(UiScrollListTest, ScrollingStopsAtTheLastPage) {
	add_lines(7);
	engine.iterations(1);

	scroll->set_v_scroll(static_cast<int32_t>(bar->get_max()));
	engine.iterations(1);

	EXPECT_EQ(scroll->get_v_scroll(), 40);
	EXPECT_EQ(list->get_position(), Vector2(0, -40));

	list->clear();
	engine.iterations(1);
	EXPECT_EQ(scroll->get_v_scroll(), 0);
}

// Keeping to the newest line: a "changed" handler scrolling to the maximum, as a chat does.
TEST_F(UiScrollListTest, AChangedHandlerKeepsTheNewestLineInView) {
	bar->connect("changed", godot::standin::make_function_callable([this](const Variant **, int) {
		scroll->set_v_scroll(static_cast<int32_t>(bar->get_max()));
		return Variant();
	},
									bar));
	add_lines(10);
	engine.iterations(1);
	add_lines(1);
	engine.iterations(1);

	EXPECT_EQ(scroll->get_v_scroll(), 120);
	EXPECT_EQ(list->get_position(), Vector2(0, -120));
}

TEST_F(UiScrollListTest, ItemsKeepTheirColourAndSelectability) {
	const int32_t white = list->add_item("hello", Ref<Texture2D>(), false);
	const int32_t red = list->add_item("You are offline");
	list->set_item_custom_fg_color(red, Color(1, 0, 0, 1));

	list->select(white);
	EXPECT_FALSE(list->is_selected(white));
	list->select(red);
	EXPECT_TRUE(list->is_selected(red));
	EXPECT_FALSE(list->is_item_selectable(white));
	EXPECT_EQ(list->get_item_custom_fg_color(red), Color(1, 0, 0, 1));
	EXPECT_EQ(list->get_item_custom_fg_color(white), Color(0, 0, 0, 0));
	EXPECT_EQ(text_of(list->get_item_text(red)), "You are offline");

	list->clear();
	EXPECT_EQ(list->get_item_count(), 0);
}

TEST_F(UiScrollListTest, TheSceneFileSetsTheColourRect) {
	const auto *backdrop = Object::cast_to<ColorRect>(chat->get_node_or_null("Backdrop"));
	ASSERT_NE(backdrop, nullptr);

	EXPECT_EQ(backdrop->get_color(), Color(0.2f, 0.4f, 0.6f, 0.8f));
	EXPECT_EQ(scroll->get_horizontal_scroll_mode(), ScrollContainer::SCROLL_MODE_DISABLED);
	EXPECT_EQ(int64_t(list->get_h_size_flags()), int64_t(Control::SIZE_EXPAND_FILL));
	EXPECT_EQ(list->get_size(), Vector2(300, 0));
}

} // namespace
