/*
 * Tests the order in which a queued event passes through a scene's handlers. Every node's _input
 * comes first. Keys then go through shortcut and unhandled-key steps, and touches through the GUI.
 * Unhandled input follows, then physics picking, and the chain stops at whichever node marks the
 * event handled. The fixture builds InputJournalNode nodes, a GuiProbe button and a circular
 * Area2D whose input_event signal writes to journal(). A parametrised table then picks which node
 * handles in which callback. Further tests check deferred delivery, nodes with input processing
 * switched off, and how picking finds a shape by position, transform, pickable flag and collision
 * layer.
 */
#include "input_test_nodes.hpp"

#include <godot_cpp/classes/circle_shape2d.hpp>
#include <godot_cpp/classes/collision_shape2d.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/rectangle_shape2d.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <ostream>

using namespace godot;
using namespace input_test;

namespace {

// handler is a NodePath from Scene, with "." meaning Scene itself. callback names the step in
// which that node marks the event handled.
struct HandledCase {
	const char *name;
	const char *handler; // path from the scene, or "" for nobody
	const char *callback;
	bool key; // a key event, else a touch on the picking area
	Journal expected;
};

// gtest uses this overload to show a case by its name in failure output.
void PrintTo(const HandledCase &p_case, std::ostream *r_out) {
	*r_out << p_case.name;
}

// Scene: A, B (with B1), a button and a picking area, in this tree order.
class InputDeliveryTest : public InputTest, public ::testing::WithParamInterface<HandledCase> {
protected:
	void SetUp() override {
		InputTest::SetUp();
		// Switching emulation off means a touch is delivered only as a touch.
		Input::get_singleton()->set_emulate_mouse_from_touch(false);
		scene = engine.add_to_root(make_named<InputJournalNode>("Scene"));
		scene->add_child(make_named<InputJournalNode>("A"));
		InputJournalNode *b = make_named<InputJournalNode>("B");
		scene->add_child(b);
		b->add_child(make_named<InputJournalNode>("B1"));
		GuiProbe *button = make_named<GuiProbe>("Button");
		scene->add_child(button);
		// The button covers (0,0) to (100,100). The touch at (50,50) lands on it, while (510,305)
		// and (900,600) miss it.
		button->set_size(Vector2(100, 100));

		Area2D *picker = make_named<Area2D>("Picker");
		picker->set_position(Vector2(500, 300));
		CollisionShape2D *shape = make_named<CollisionShape2D>("Shape");
		Ref<CircleShape2D> circle;
		circle.instantiate();
		circle->set_radius(20);
		shape->set_shape(circle);
		picker->add_child(shape);
		scene->add_child(picker);
		// The shape index is the signal's third argument. The line records -1 if the signal
		// arrives with any other argument count.
		picker->connect("input_event", godot::standin::make_function_callable([](const Variant **p_args, int p_argc) {
			journal().push_back("input_event Picker shape " +
					std::to_string(p_argc == 3 ? static_cast<int64_t>(*p_args[2]) : -1));
			return Variant();
		},
											   picker));
	}

	InputJournalNode *scene = nullptr;
};

TEST_P(InputDeliveryTest, EachStepRunsUntilTheEventIsHandled) {
	const HandledCase &row = GetParam();
	// An empty path means no node handles the event, so it runs through every step.
	if (row.handler[0] != '\0') {
		Object::cast_to<InputJournalNode>(scene->get_node_internal(NodePath(row.handler)))->handles_in = row.callback;
	}
	if (row.key) {
		user.key_press(KEY_A);
	} else {
		// (510,305) is 10 right of and 5 below the picker's centre, inside its radius of 20, and
		// outside the button.
		user.touch_press(0, Vector2(510, 305));
	}

	engine.iterations(1);

	EXPECT_EQ(journal(), row.expected);
}

// Children run before parents and the last child first, giving B1, B, A, Scene.
const Journal input_all{ "input B1", "input B", "input A", "input Scene" };
const Journal unhandled_all{ "unhandled B1", "unhandled B", "unhandled A", "unhandled Scene" };

Journal join(std::initializer_list<Journal> p_parts) {
	Journal joined;
	for (const Journal &part : p_parts) {
		joined.insert(joined.end(), part.begin(), part.end());
	}
	return joined;
}

// Handlers run children before parents, the last child first; picking comes last, at the
// physics tick of the same iteration.
INSTANTIATE_TEST_SUITE_P(Steps, InputDeliveryTest,
		::testing::Values(
				HandledCase{ "TouchNobodyHandles", "", "", false,
						join({ input_all, unhandled_all, { "input_event Picker shape 0" } }) },
				HandledCase{ "TouchHandledInInput", "B", "input", false, { "input B1", "input B" } },
				HandledCase{ "TouchHandledInUnhandled", "A", "unhandled", false,
						join({ input_all, { "unhandled B1", "unhandled B", "unhandled A" } }) },
				HandledCase{ "KeyNobodyHandles", "", "", true,
						join({ input_all, { "shortcut B1", "shortcut B", "shortcut A", "shortcut Scene" },
								{ "unhandled_key B1", "unhandled_key B", "unhandled_key A", "unhandled_key Scene" }, unhandled_all }) },
				HandledCase{ "KeyHandledInShortcut", ".", "shortcut", true,
						join({ input_all, { "shortcut B1", "shortcut B", "shortcut A", "shortcut Scene" } }) },
				HandledCase{ "KeyHandledInUnhandledKey", "B/B1", "unhandled_key", true,
						join({ input_all, { "shortcut B1", "shortcut B", "shortcut A", "shortcut Scene" }, { "unhandled_key B1" } }) }),
		[](const ::testing::TestParamInfo<HandledCase> &p_info) { return std::string(p_info.param.name); });

// A control under the point takes the touch between _input and _unhandled_input; STOP ends it.
TEST_F(InputDeliveryTest, TheGuiTakesATouchBetweenInputAndUnhandledInput) {
	// The button's press is logged after every _input and ends the chain. No unhandled step and no
	// picking follow.
	user.touch_press(0, Vector2(50, 50));

	engine.iterations(1);

	EXPECT_EQ(journal(), join({ input_all, { "gui-press(50,50) Button" } }));
}

TEST_F(InputDeliveryTest, EventsWaitForTheNextIteration) {
	user.key_press(KEY_A);
	// Ticks and frames run on their own do not deliver the queued event. Only an iteration does.
	engine.physics_ticks(1);
	engine.process_frames(1);
	EXPECT_TRUE(journal().empty());

	engine.iterations(1);
	EXPECT_EQ(journal().front(), "input B1");
}

TEST_F(InputDeliveryTest, SwitchedOffInputProcessingSkipsTheNode) {
	// Only B is switched off. Its child B1 still receives both callbacks.
	Object::cast_to<Node>(scene->get_node_internal(NodePath("B")))->set_process_input(false);
	Object::cast_to<Node>(scene->get_node_internal(NodePath("B")))->set_process_unhandled_input(false);

	// (900,600) misses both the button and the picker, so only the node callbacks log.
	user.touch_press(0, Vector2(900, 600));
	engine.iterations(1);

	EXPECT_EQ(journal(), (Journal{ "input B1", "input A", "input Scene", "unhandled B1", "unhandled A", "unhandled Scene" }));
}

struct PickCase {
	const char *name;
	Vector2 point;
	bool pickable;
	uint32_t layer;
	Journal expected;
};

// The area's shapes count in child order; a shape's own transform (here a rotated, offset
// rectangle) places it.
TEST_F(InputDeliveryTest, PickingReportsTheShapeUnderThePointOfPickableAreas) {
	// Pad sits at (800,100) with two 40 by 10 rectangles. The second is moved to (100,0) and
	// turned a quarter turn, so it spans 10 wide and 40 tall around (900,100). (903,118) is 3 and
	// 18 off that centre, which is inside. (915,100) is 15 off sideways, which is outside.
	// (815,103) is inside the first rectangle.
	Area2D *area = make_named<Area2D>("Pad");
	area->set_position(Vector2(800, 100));
	for (const char *name : { "First", "Second" }) {
		CollisionShape2D *shape = make_named<CollisionShape2D>(name);
		Ref<RectangleShape2D> rectangle;
		rectangle.instantiate();
		rectangle->set_size(Vector2(40, 10));
		shape->set_shape(rectangle);
		area->add_child(shape);
	}
	Object::cast_to<Node2D>(area->get_child(1))->set_position(Vector2(100, 0));
	Object::cast_to<Node2D>(area->get_child(1))->set_rotation(real_t(std::numbers::pi / 2));
	scene->add_child(area);
	area->connect("input_event", godot::standin::make_function_callable([](const Variant **p_args, int) {
		journal().push_back("input_event Pad shape " + std::to_string(static_cast<int64_t>(*p_args[2])));
		return Variant();
	},
										 area));

	const PickCase cases[] = {
		{ "first shape", Vector2(815, 103), true, 1, { "input_event Pad shape 0" } },
		{ "second shape, rotated", Vector2(903, 118), true, 1, { "input_event Pad shape 1" } },
		{ "outside the rotated shape", Vector2(915, 100), true, 1, {} },
		{ "not pickable", Vector2(815, 103), false, 1, {} },
		{ "no collision layer", Vector2(815, 103), true, 0, {} },
	};
	// No row releases its finger, so each press uses a new touch index.
	int32_t finger = 0;
	for (const PickCase &row : cases) {
		SCOPED_TRACE(row.name);
		area->set_pickable(row.pickable);
		area->set_collision_layer(row.layer);
		user.touch_press(finger++, row.point);
		engine.iterations(1);
		Journal picked;
		// Other nodes journal the same touches, so only the Pad's signal lines are compared.
		std::copy_if(journal().begin(), journal().end(), std::back_inserter(picked),
				[](const std::string &p_line) { return p_line.starts_with("input_event Pad"); });
		EXPECT_EQ(picked, row.expected);
		journal().clear();
	}
}

} // namespace
