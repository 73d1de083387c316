/*
 * Tests CheckButton state changes on the shared input fixture, with the button's toggled and
 * pressed signals logged to the journal. Cases compare set_pressed with set_pressed_no_signal,
 * drive the button with user input, and check which button kinds keep a pressed state.
 */
#include "input_test_nodes.hpp"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/check_box.hpp>
#include <godot_cpp/classes/check_button.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace godot;
using namespace input_test;

namespace {

// Notes "toggled <name> <state>" and "pressed <name>".
void note_toggles(BaseButton *p_button) {
	const std::string name = text_of(p_button->get_name());
	// The callable reads its first argument as the new state and logs it with the button's name,
	// which is captured by value.
	p_button->connect("toggled", godot::standin::make_function_callable([name](const Variant **p_args, int) {
		journal().push_back("toggled " + name + (bool(*p_args[0]) ? " on" : " off"));
		return Variant();
	},
										 p_button));
	note_signal(p_button, "pressed", p_button);
}

// A check button of 100 x 30 at (50, 50), off.
class UiCheckButtonTest : public InputTest {
protected:
	void SetUp() override {
		InputTest::SetUp();
		check = make_named<CheckButton>("Voice");
		check->set_position(Vector2(50, 50));
		check->set_size(Vector2(100, 30));
		engine.add_to_root(check);
		note_toggles(check);
	}

	CheckButton *check = nullptr;
};

struct ToggleCase {
	const char *name;
	std::function<void(BaseButton *)> act;
	bool pressed_after;
	Journal expected;
};

// "toggled" reports a change of state made by set_pressed; set_pressed_no_signal is silent.
TEST_F(UiCheckButtonTest, SetPressedReportsChangesOnly) {
	// The rows run in order on one button, so each starts from the state the previous row left;
	// "on again" and "off again" change nothing and must stay silent.
	const ToggleCase cases[] = {
		{ "switched on", [](BaseButton *p_button) { p_button->set_pressed(true); }, true, { "toggled Voice on" } },
		{ "on again", [](BaseButton *p_button) { p_button->set_pressed(true); }, true, {} },
		{ "off silently", [](BaseButton *p_button) { p_button->set_pressed_no_signal(false); }, false, {} },
		{ "off again", [](BaseButton *p_button) { p_button->set_pressed(false); }, false, {} },
	};
	for (const ToggleCase &row : cases) {
		SCOPED_TRACE(row.name);
		journal().clear();
		row.act(check);
		EXPECT_EQ(check->is_pressed(), row.pressed_after);
		EXPECT_EQ(journal(), row.expected);
	}
}

// A user's click flips the state: "toggled" with the new state, then "pressed".
TEST_F(UiCheckButtonTest, AClickTogglesThenPresses) {
	// Each input is followed by one engine iteration before the journal is read.
	user.click_on(check);
	engine.iterations(1);
	user.tap_on(check);
	engine.iterations(1);

	EXPECT_FALSE(check->is_pressed());
	EXPECT_EQ(journal(), (Journal{ "toggled Voice on", "pressed Voice", "toggled Voice off", "pressed Voice" }));
}

TEST_F(UiCheckButtonTest, CheckBoxesAreToggleButtonsTooPlainButtonsAreNot) {
	CheckBox *box = make_named<CheckBox>("Box");
	Button *plain = make_named<Button>("Plain");
	engine.add_to_root(box);
	engine.add_to_root(plain);

	box->set_pressed(true);
	// A plain button is not in toggle mode, so neither call leaves it pressed.
	plain->set_pressed(true);
	plain->set_pressed_no_signal(true);

	EXPECT_TRUE(box->is_toggle_mode());
	EXPECT_TRUE(box->is_pressed());
	EXPECT_FALSE(plain->is_pressed());
}

} // namespace
