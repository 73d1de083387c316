#include "input_test_nodes.hpp"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/progress_bar.hpp>

#include <gtest/gtest.h>

using namespace godot;
using namespace input_test;

namespace {

// A button of 100 x 40 at (200, 200).
class UiButtonTest : public InputTest {
protected:
	void SetUp() override {
		InputTest::SetUp();
		button = make_named<Button>("Play");
		button->set_position(Vector2(200, 200));
		button->set_size(Vector2(100, 40));
		engine.add_to_root(button);
		// Each signal is journalled as "<signal> Play", so the expected lists check both which
		// signals fire and in what order.
		for (const char *signal : { "button_down", "pressed", "button_up", "toggled" }) {
			note_signal(button, signal, button);
		}
	}

	Button *button = nullptr;
};

struct ClickCase {
	const char *name;
	Vector2 press;
	Vector2 release;
	bool disabled;
	Journal expected;
};

TEST_F(UiButtonTest, AClickReleasedOverTheButtonPressesIt) {
	// The button spans x 200..300 and y 200..240, so x = 400 misses it. A press there gives no
	// signals at all. A release there still gives button_down and button_up but no pressed.
	const ClickCase cases[] = {
		{ "click", Vector2(250, 220), Vector2(250, 220), false, { "button_down Play", "pressed Play", "button_up Play" } },
		{ "released outside", Vector2(250, 220), Vector2(400, 220), false, { "button_down Play", "button_up Play" } },
		{ "pressed outside", Vector2(400, 220), Vector2(250, 220), false, {} },
		{ "disabled", Vector2(250, 220), Vector2(250, 220), true, {} },
	};
	for (const ClickCase &row : cases) {
		SCOPED_TRACE(row.name);
		// Each row clears the journal and sets the disabled flag again, so no row depends on the
		// state the previous row left behind.
		journal().clear();
		button->set_disabled(row.disabled);
		user.mouse_press(MOUSE_BUTTON_LEFT, row.press);
		user.mouse_release(MOUSE_BUTTON_LEFT, row.release);
		engine.iterations(1);
		EXPECT_EQ(journal(), row.expected);
	}
}

// On a touch screen the emulated left button presses it.
TEST_F(UiButtonTest, ATapPressesItThroughMouseEmulation) {
	// (210, 210) lies inside the button. With mouse emulation the tap also gives the button the
	// focus.
	user.touch_press(0, Vector2(210, 210));
	user.touch_release(0);
	engine.iterations(1);

	EXPECT_EQ(journal(), (Journal{ "button_down Play", "pressed Play", "button_up Play" }));
	EXPECT_EQ(engine.root()->gui_get_focus_owner(), button);
}

TEST_F(UiButtonTest, AToggleButtonFlipsItsState) {
	button->set_toggle_mode(true);

	user.mouse_click(MOUSE_BUTTON_LEFT, Vector2(250, 220));
	engine.iterations(1);

	EXPECT_TRUE(button->is_pressed());
	// In toggle mode "toggled" comes between button_down and pressed.
	EXPECT_EQ(journal(), (Journal{ "button_down Play", "toggled Play", "pressed Play", "button_up Play" }));
}

struct RangeCase {
	const char *name;
	double given;
	double stored;
};

// Rounded to the step counted from the minimum, then clamped.
TEST(UiRangeTest, ValuesAreSteppedAndClamped) {
	godot::standin::testing::EngineFixture engine;
	ProgressBar *bar = memnew(ProgressBar);
	bar->set_min(0);
	bar->set_max(1);
	bar->set_step(0.01);
	// For example, 0.456 is 45.6 steps of 0.01 from the minimum of 0. That rounds to 46 steps,
	// giving 0.46. 1.7 and -0.2 then clamp to 1 and 0.
	const RangeCase cases[] = {
		{ "on a step", 0.25, 0.25 },
		{ "between steps", 0.456, 0.46 },
		{ "above the maximum", 1.7, 1.0 },
		{ "below the minimum", -0.2, 0.0 },
	};
	for (const RangeCase &row : cases) {
		SCOPED_TRACE(row.name);
		bar->set_value(row.given);
		EXPECT_NEAR(bar->get_value(), row.stored, 1e-12);
	}
	// The bar was never added to a tree, so the test frees it itself.
	memdelete(bar);
}

} // namespace
