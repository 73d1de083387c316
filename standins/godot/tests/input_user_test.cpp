/*
 * Tests that the user helper's click_on and tap_on aim at the centre of a control as it is drawn,
 * after its parent's rotation or scale. The input passes through normal GUI dispatch, so a
 * covering control or a hidden button keeps the press from arriving. centre_of is checked against
 * hand-worked numbers for a rotated parent. A pickable Area2D receives the press and release
 * events of a tap or left click inside its circle, and none beside it.
 */
#include "input_test_nodes.hpp"

#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/circle_shape2d.hpp>
#include <godot_cpp/classes/collision_shape2d.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

using namespace godot;
using namespace input_test;

namespace {

// arrange changes the layout before any input. reached says whether the button's pressed signal
// should fire.
struct PlacementCase {
	const char *name;
	std::function<void(Control *p_parent, Button *p_button)> arrange;
	bool reached;
};

void PrintTo(const PlacementCase &p_case, std::ostream *r_out) {
	*r_out << p_case.name;
}

// A button of 60 x 30 at (20, 10) in a 200 x 100 panel at (400, 300).
class UserOnControlTest : public InputTest, public ::testing::WithParamInterface<PlacementCase> {
protected:
	void SetUp() override {
		InputTest::SetUp();
		panel = engine.add_to_root(make_named<Control>("Panel"));
		// The panel ignores the mouse, so it does not take presses aimed at the button.
		panel->set_mouse_filter(Control::MOUSE_FILTER_IGNORE);
		panel->set_position(Vector2(400, 300));
		panel->set_size(Vector2(200, 100));
		button = make_named<Button>("Go");
		button->set_position(Vector2(20, 10));
		button->set_size(Vector2(60, 30));
		panel->add_child(button);
		// Journals each press of the button as "pressed Go".
		note_signal(button, "pressed", button);
	}

	Control *panel = nullptr;
	Button *button = nullptr;
};

// Clicks and taps aim at the middle of the control as shown, and go through the GUI like a
// real user's.
TEST_P(UserOnControlTest, ClicksAndTapsReachTheControlWhereItIsShown) {
	const PlacementCase &row = GetParam();
	row.arrange(panel, button);
	const Journal expected = row.reached ? Journal{ "pressed Go" } : Journal{};

	user.click_on(button);
	engine.iterations(1);
	EXPECT_EQ(journal(), expected) << "click";

	// The click and the tap are checked against the same expectation, with the journal cleared
	// between them.
	journal().clear();
	user.tap_on(button);
	engine.iterations(1);
	EXPECT_EQ(journal(), expected) << "tap";
}

INSTANTIATE_TEST_SUITE_P(Placements, UserOnControlTest,
		::testing::Values(PlacementCase{ "plain", [](Control *, Button *) {}, true },
				PlacementCase{ "rotated_parent",
						[](Control *p_parent, Button *) { p_parent->set_rotation_degrees(90); }, true },
				PlacementCase{ "scaled_parent",
						[](Control *p_parent, Button *) { p_parent->set_scale(Vector2(2, 0.5)); }, true },
				PlacementCase{ "covered",
						[](Control *p_parent, Button *) {
							// Cover is added after the button and spans the whole panel, so it is
							// drawn on top. With Control's default stop filter it takes the press.
							Control *cover = make_named<Control>("Cover");
							cover->set_size(Vector2(200, 100));
							p_parent->add_child(cover);
						},
						false },
				PlacementCase{ "hidden", [](Control *, Button *p_button) { p_button->hide(); }, false }),
		[](const ::testing::TestParamInfo<PlacementCase> &p_info) { return std::string(p_info.param.name); });

TEST(UserInputTest, TheCentreFollowsTheCanvasTransform) {
	// A plain EngineFixture is enough here, since no input is sent.
	godot::standin::testing::EngineFixture engine;
	Control *parent = engine.add_to_root(make_named<Control>("Parent"));
	parent->set_position(Vector2(100, 100));
	parent->set_rotation_degrees(90);
	Control *child = make_named<Control>("Child");
	child->set_position(Vector2(10, 0));
	child->set_size(Vector2(40, 20));
	parent->add_child(child);

	// The child's rect runs from (10,0) with size 40 by 20, so its local centre is (30,10). The
	// 90° rotation maps (x,y) to (-y,x), giving (-10,30). Adding the parent's position (100,100)
	// gives (90,130).
	const Vector2 centre = godot::standin::testing::UserInput::centre_of(child);

	EXPECT_NEAR(centre.x, 90.0, 1e-4);
	EXPECT_NEAR(centre.y, 130.0, 1e-4);
}

struct PointerCase {
	const char *name;
	bool tap; // else a left click
	Vector2 point;
	Journal expected;
};

void PrintTo(const PointerCase &p_case, std::ostream *r_out) {
	*r_out << p_case.name;
}

// A pickable area with a circle of radius 20 at (500, 300); the mouse is not emulated from touches.
class UserOnAreaTest : public InputTest, public ::testing::WithParamInterface<PointerCase> {
protected:
	void SetUp() override {
		InputTest::SetUp();
		// Mouse emulation is off, so a tap reaches the area only as screen touch events. TearDown
		// turns it back on.
		Input::get_singleton()->set_emulate_mouse_from_touch(false);
		Area2D *area = make_named<Area2D>("Mic");
		area->set_position(Vector2(500, 300));
		CollisionShape2D *shape = make_named<CollisionShape2D>("Shape");
		Ref<CircleShape2D> circle;
		circle.instantiate();
		circle->set_radius(20);
		shape->set_shape(circle);
		area->add_child(shape);
		engine.add_to_root(area);
		area->connect("input_event", godot::standin::make_function_callable([](const Variant **p_args, int) {
			// The event is the signal's second argument. Each one is logged by its class name and
			// its press state.
			const Ref<InputEvent> event = *p_args[1];
			journal().push_back(text_of(event->get_class()) + (event->is_pressed() ? " down" : " up"));
			return Variant();
		},
											 area));
	}
	void TearDown() override {
		Input::get_singleton()->set_emulate_mouse_from_touch(true);
		InputTest::TearDown();
	}
};

// Picking gives the area each event of a tap or click under its shape.
TEST_P(UserOnAreaTest, TapsAndClicksPickTheAreaUnderThePoint) {
	const PointerCase &row = GetParam();

	if (row.tap) {
		user.tap(row.point);
	} else {
		user.mouse_click(MOUSE_BUTTON_LEFT, row.point);
	}
	engine.iterations(1);

	EXPECT_EQ(journal(), row.expected);
}

// (510,290) is about 14.1 from the centre, inside radius 20. tap_beside at (525,300) is 25 away
// and click_beside at (500,321) is 21 away, both outside.
INSTANTIATE_TEST_SUITE_P(Pointers, UserOnAreaTest,
		::testing::Values(PointerCase{ "tap", true, Vector2(510, 290), { "InputEventScreenTouch down", "InputEventScreenTouch up" } },
				PointerCase{ "click", false, Vector2(510, 290), { "InputEventMouseButton down", "InputEventMouseButton up" } },
				PointerCase{ "tap_beside", true, Vector2(525, 300), {} },
				PointerCase{ "click_beside", false, Vector2(500, 321), {} }),
		[](const ::testing::TestParamInfo<PointerCase> &p_info) { return std::string(p_info.param.name); });

} // namespace
