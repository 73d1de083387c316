#include "input_test_nodes.hpp"
#include "temp_project.hpp"

#include <godot_cpp/classes/option_button.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_standin/error_output.hpp>
#include <godot_standin/project.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace godot;
using namespace input_test;

namespace {

// Notes "item_selected <index>".
void note_item_selected(OptionButton *p_button) {
	p_button->connect("item_selected", godot::standin::make_function_callable([](const Variant **p_args, int) {
		journal().push_back("item_selected " + std::to_string(int64_t(*p_args[0])));
		return Variant();
	},
											   p_button));
}

// A difficulty selector of 120 x 30 at (300, 200) with "Easy", "Medium", "Hard".
class UiOptionButtonTest : public InputTest {
protected:
	void SetUp() override {
		InputTest::SetUp();
		standin::set_engine_messages_to_stderr(false);
		selector = make_named<OptionButton>("Difficulty");
		selector->set_position(Vector2(300, 200));
		selector->set_size(Vector2(120, 30));
		engine.add_to_root(selector);
		note_item_selected(selector);
		for (const char *label : { "Easy", "Medium", "Hard" }) {
			selector->add_item(label);
		}
	}
	void TearDown() override {
		InputTest::TearDown();
		standin::set_engine_messages_to_stderr(true);
	}

	standin::EngineMessageCapture errors;
	OptionButton *selector = nullptr;
};

// The first item that can be selected is selected as it is added, silently; ids default to
// the index at the time of adding.
TEST_F(UiOptionButtonTest, TheFirstItemAddedIsSelectedByItself) {
	EXPECT_EQ(selector->get_item_count(), 3);
	EXPECT_EQ(selector->get_selected(), 0);
	EXPECT_EQ(text_of(selector->get_text()), "Easy");
	EXPECT_EQ(selector->get_item_id(2), 2);
	EXPECT_TRUE(journal().empty());

	OptionButton *devices = make_named<OptionButton>("Devices");
	engine.add_to_root(devices);
	devices->add_item("Off", 7);
	devices->set_item_disabled(0, true);
	devices->clear();
	devices->add_item("Disabled", 40);
	devices->set_item_disabled(0, true);
	EXPECT_EQ(devices->get_selected(), 0); // selected when added, before it was disabled
	devices->clear();
	EXPECT_EQ(devices->get_selected(), -1);
	EXPECT_EQ(devices->get_selected_id(), -1);
	devices->add_item("Speakers", 12);
	EXPECT_EQ(devices->get_selected_id(), 12);
}

struct SelectCase {
	const char *name;
	int32_t index;
	int32_t selected_after;
	const char *text_after;
	size_t errors;
};

// select is silent; -1 selects nothing; an index outside the items is an engine error that
// changes nothing.
TEST_F(UiOptionButtonTest, SelectIsSilentAndChecksTheIndex) {
	const SelectCase cases[] = {
		{ "another item", 2, 2, "Hard", 0 },
		{ "the same item", 2, 2, "Hard", 0 },
		{ "past the end", 3, 2, "Hard", 1 },
		{ "below -1", -2, 2, "Hard", 1 },
		{ "nothing", -1, -1, "", 0 },
		{ "back to the middle", 1, 1, "Medium", 0 },
	};
	for (const SelectCase &row : cases) {
		SCOPED_TRACE(row.name);
		errors.clear();
		selector->select(row.index);
		EXPECT_EQ(selector->get_selected(), row.selected_after);
		EXPECT_EQ(text_of(selector->get_text()), row.text_after);
		EXPECT_EQ(errors.error_count(), row.errors);
	}
	EXPECT_TRUE(journal().empty());
}

// A user's choice through the list raises "item_selected", unless it is the selected item or a
// disabled one; a press outside the list closes it.
TEST_F(UiOptionButtonTest, AUsersChoiceRaisesItemSelected) {
	selector->set_item_disabled(1, true);

	user.pick_option(selector, 2);
	engine.iterations(1);
	EXPECT_EQ(selector->get_selected(), 2);
	EXPECT_FALSE(selector->is_popup_shown());

	user.pick_option(selector, 2);
	engine.iterations(1);
	EXPECT_FALSE(selector->is_popup_shown());

	user.pick_option(selector, 1);
	engine.iterations(1);
	EXPECT_TRUE(selector->is_popup_shown());
	user.mouse_click(MOUSE_BUTTON_LEFT, Vector2(10, 10));
	engine.iterations(1);
	EXPECT_FALSE(selector->is_popup_shown());

	EXPECT_EQ(selector->get_selected(), 2);
	EXPECT_EQ(journal(), (Journal{ "item_selected 2" }));
}

// While the list is open it takes the pointer: the control under it gets nothing.
TEST_F(UiOptionButtonTest, TheOpenListCoversTheControlsBelow) {
	GuiProbe *below = make_named<GuiProbe>("Below");
	below->set_position(Vector2(300, 230));
	below->set_size(Vector2(120, 100));
	engine.add_to_root(below);

	user.pick_option(selector, 1);
	engine.iterations(1);

	EXPECT_EQ(selector->get_selected(), 1);
	EXPECT_EQ(journal(), (Journal{ "item_selected 1" }));
}

TEST_F(UiOptionButtonTest, ADisabledSelectorDoesNotOpen) {
	selector->set_disabled(true);

	user.pick_option(selector, 2);
	engine.iterations(1);

	EXPECT_EQ(selector->get_selected(), 0);
	EXPECT_TRUE(journal().empty());
}

constexpr const char *SELECTOR_SCENE = R"([gd_scene format=3]

[node name="Difficulty" type="OptionButton"]
offset_right = 120.0
offset_bottom = 30.0
selected = 1
item_count = 3
popup/item_0/text = "Easy"
popup/item_0/id = 0
popup/item_1/text = "Medium"
popup/item_1/id = 10
popup/item_2/text = "Hard"
popup/item_2/id = 20
)";

// The scene file gives the selection before the items; it holds once they arrive.
TEST(UiOptionButtonSceneTest, TheSceneFileGivesItemsAndSelection) {
	godot::standin::testing::EngineFixture engine;
	resources_test::TempProject project;
	standin::ProjectFolder::set_current(project.path());
	project.write("selector.tscn", SELECTOR_SCENE);
	const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load("res://selector.tscn", "PackedScene");
	ASSERT_TRUE(scene.is_valid());
	auto *selector = Object::cast_to<OptionButton>(engine.add_to_root(scene->instantiate()));
	ASSERT_NE(selector, nullptr);

	EXPECT_EQ(selector->get_item_count(), 3);
	EXPECT_EQ(selector->get_selected(), 1);
	EXPECT_EQ(selector->get_selected_id(), 10);
	EXPECT_EQ(text_of(selector->get_text()), "Medium");
	EXPECT_EQ(selector->get_item_index(20), 2);
	standin::ProjectFolder::clear();
}

} // namespace
