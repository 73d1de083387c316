/*
 * Tests how key, mouse-button and named action events match InputMap actions, and when Input
 * reports an action as pressed, just pressed or just released. The InputActionsTest fixture binds
 * attack to J, save to Ctrl+S and jump to Space, each stored by physical keycode for all devices.
 * Tests that run frames go through the inherited engine and user helpers. user queues events,
 * engine.iterations runs physics ticks and process frames, and an ActionWatcher at the root
 * records what it sees in journal() for comparison. InputProjectTest fills the map and window size
 * from a project file instead, and clears that project folder on teardown.
 */
#include "input_test_nodes.hpp"
#include "temp_project.hpp"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_standin/input_actions.hpp>
#include <godot_standin/project.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;
using namespace input_test;

namespace {

// One key event to build. Brace initialisation fills the fields in order, so { KEY_J, true, false,
// true } is a press of J with shift held, and { KEY_S, false } is a release of S with no
// modifiers.
struct KeyPress {
	Key key = KEY_A;
	bool pressed = true;
	bool echo = false;
	bool shift = false;
	bool ctrl = false;
};

// Sets the logical and the physical keycode to the same key, so the event matches the bindings
// made by action_key, which carry only the physical keycode.
Ref<InputEventKey> key_event(const KeyPress &p_press) {
	Ref<InputEventKey> event;
	event.instantiate();
	event->set_keycode(p_press.key);
	event->set_physical_keycode(p_press.key);
	event->set_pressed(p_press.pressed);
	event->set_echo(p_press.echo);
	event->set_shift_pressed(p_press.shift);
	event->set_ctrl_pressed(p_press.ctrl);
	return event;
}

// Stored the way the project file stores keys: by physical keycode only.
Ref<InputEventKey> action_key(Key p_key, bool p_ctrl = false) {
	Ref<InputEventKey> event;
	event.instantiate();
	// ALL_DEVICES lets the binding match events from any device, like the "device":-1 the project
	// file test reads back.
	event->set_device(InputMap::ALL_DEVICES);
	event->set_physical_keycode(p_key);
	event->set_ctrl_pressed(p_ctrl);
	return event;
}

class InputActionsTest : public InputTest {
protected:
	// The base SetUp runs first, so these three actions are added to the map in the state it
	// leaves. Every test of this fixture starts with them bound.
	void SetUp() override {
		InputTest::SetUp();
		InputMap *map = InputMap::get_singleton();
		map->add_action("attack");
		map->action_add_event("attack", action_key(KEY_J));
		map->add_action("save");
		map->action_add_event("save", action_key(KEY_S, true));
		map->add_action("jump");
		map->action_add_event("jump", action_key(KEY_SPACE));
	}
};

// One row of the matching table: the action and event to try, the exact_match and allow_echo flags
// passed to the queries, and the three expected answers. The expected strength is not stored; it
// is derived from is_action and the press state.
struct MatchCase {
	const char *name;
	const char *action;
	KeyPress event;
	bool exact_match;
	bool allow_echo;
	bool is_action;
	bool is_pressed;
	bool is_released;
};

// The key's modifiers must include the action's when pressed, equal them when exact; a release
// matches whatever is held; an echo is no press unless echoes are allowed.
TEST_F(InputActionsTest, KeyEventsMatchActionsByKeyModifiersAndEcho) {
	// Worked row: "extra modifier, exact" presses J with shift against attack, which has no
	// modifier. Without exact the extra shift is tolerated, giving true, true, false. With exact
	// it is not, so all three answers are false. "release without the modifier" releases S without
	// ctrl and still counts as releasing save unless exact is asked.
	const MatchCase cases[] = {
		{ "plain press", "attack", { KEY_J }, false, false, true, true, false },
		{ "press with an extra modifier", "attack", { KEY_J, true, false, true }, false, false, true, true, false },
		{ "extra modifier, exact", "attack", { KEY_J, true, false, true }, true, false, false, false, false },
		{ "echo", "attack", { KEY_J, true, true }, false, false, true, false, false },
		{ "echo allowed", "attack", { KEY_J, true, true }, false, true, true, true, false },
		{ "release", "attack", { KEY_J, false }, false, false, true, false, true },
		{ "another key", "attack", { KEY_K }, false, false, false, false, false },
		{ "missing modifier", "save", { KEY_S }, false, false, false, false, false },
		{ "required modifier", "save", { KEY_S, true, false, false, true }, false, false, true, true, false },
		{ "release without the modifier", "save", { KEY_S, false }, false, false, true, false, true },
		{ "release without the modifier, exact", "save", { KEY_S, false }, true, false, false, false, false },
		{ "modifier and shift", "save", { KEY_S, true, false, true, true }, false, false, true, true, false },
		{ "modifier and shift, exact", "save", { KEY_S, true, false, true, true }, true, false, false, false, false },
	};
	for (const MatchCase &row : cases) {
		// All rows share one test, so the trace tags each failure with the row's name.
		SCOPED_TRACE(row.name);
		const Ref<InputEventKey> event = key_event(row.event);
		EXPECT_EQ(event->is_action(row.action, row.exact_match), row.is_action);
		EXPECT_EQ(event->is_action_pressed(row.action, row.allow_echo, row.exact_match), row.is_pressed);
		EXPECT_EQ(event->is_action_released(row.action, row.exact_match), row.is_released);
		// The expected strength ignores echo. In the "echo" row is_action_pressed is false, yet
		// the strength is still 1 because is_action and pressed are both true. A matching release
		// gives 0.
		EXPECT_FLOAT_EQ(event->get_action_strength(row.action, row.exact_match), row.is_action && row.event.pressed ? 1.0f : 0.0f);
	}
}

// The click binding is a left button with no pressed state. A pressed left button matches it. An
// InputEventAction matches only by its action name and reports its own strength, 0.25 here, rather
// than 1.
TEST_F(InputActionsTest, MouseButtonsAndNamedActionEventsMatch) {
	Ref<InputEventMouseButton> left;
	left.instantiate();
	left->set_button_index(MOUSE_BUTTON_LEFT);
	InputMap::get_singleton()->add_action("click");
	InputMap::get_singleton()->action_add_event("click", left);

	Ref<InputEventMouseButton> press;
	press.instantiate();
	press->set_button_index(MOUSE_BUTTON_LEFT);
	press->set_pressed(true);
	EXPECT_TRUE(press->is_action_pressed("click"));
	// The same pressed event with only the button index changed, so the index alone decides the
	// mismatch.
	press->set_button_index(MOUSE_BUTTON_RIGHT);
	EXPECT_FALSE(press->is_action("click"));

	Ref<InputEventAction> named;
	named.instantiate();
	named->set_action("attack");
	named->set_pressed(true);
	named->set_strength(0.25f);
	EXPECT_TRUE(named->is_action_pressed("attack"));
	EXPECT_FALSE(named->is_action("jump"));
	EXPECT_FLOAT_EQ(named->get_action_strength("attack"), 0.25f);
}

// Querying an unknown action, once on an event and once on Input, raises the same engine error,
// hence the count of 2.
TEST_F(InputActionsTest, UnknownActionsAreEngineErrors) {
	const Ref<InputEventKey> event = key_event({ KEY_J });

	EXPECT_FALSE(event->is_action_pressed("fly"));
	EXPECT_FALSE(Input::get_singleton()->is_action_pressed("fly"));
	// attack already exists from SetUp, so this is a duplicate add and yields the single "already
	// has" error.
	InputMap::get_singleton()->add_action("attack");

	EXPECT_EQ(engine.count_engine_errors("The InputMap action \"fly\" doesn't exist."), 2u);
	EXPECT_EQ(engine.count_engine_errors("InputMap already has action \"attack\"."), 1u);
}

TEST_F(InputActionsTest, AnEqualEventIsAddedOnce) {
	// SetUp already bound an equal J event, with the same device and physical keycode, to attack.
	// This second add leaves one event.
	InputMap::get_singleton()->action_add_event("attack", action_key(KEY_J));

	EXPECT_EQ(InputMap::get_singleton()->action_get_events("attack").size(), 1);
}

// An event delivered at the iteration's start is stamped for the next physics tick and the
// current process frame: the first tick and the process frame of that iteration see "just".
TEST_F(InputActionsTest, JustPressedHoldsForTheFirstPhysicsTickAndTheProcessFrameOfTheDeliveringIteration) {
	// The expected journal lines are the watcher's records: the callback kind, pressed or up, and
	// any just flags.
	engine.add_to_root(make_named<ActionWatcher>("Watcher"));
	// At this rate the journals show two physics lines before each process line, that is, two
	// ticks per iteration.
	Engine::get_singleton()->set_physics_ticks_per_second(120);

	user.key_press(KEY_SPACE);
	// Delivery waits for an iteration, so the action state has not changed yet.
	EXPECT_FALSE(Input::get_singleton()->is_action_pressed("jump")); // still buffered
	// Two iterations give physics, physics, process twice. The first tick and the first process
	// frame carry just-pressed; the second iteration does not.
	engine.iterations(2);
	user.key_release(KEY_SPACE);
	// The release shows the same pattern: just-released in the first tick and in the process frame
	// of this iteration.
	engine.iterations(1);

	EXPECT_EQ(journal(), (Journal{
								 "physics pressed just-pressed",
								 "physics pressed",
								 "process pressed just-pressed",
								 "physics pressed",
								 "physics pressed",
								 "process pressed",
								 "physics up just-released",
								 "physics up",
								 "process up just-released",
						 }));
}

// One call to make from the watcher's callback. It fires on the count-th physics or process
// callback, counted from 1.
struct ApiStep {
	const char *kind; // "physics" or "process"
	int count; // the watcher's nth callback of that kind
	bool press; // else a release
};

// A full scenario: an optional press before any frame, the presses and releases made from inside
// callbacks, and the journal that two iterations must produce.
struct ApiStampCase {
	const char *name;
	bool press_before; // an action_press() between frames, before the first iteration
	std::vector<ApiStep> steps;
	Journal expected;
};

// As the engine stamps a press or release for the physics tick after the one it comes in (physics
// frames + 1), and for the process frame current: with two ticks per iteration, a press inside a
// tick is "just" in the next tick, never in its own; a press between frames or in a process frame
// in the next iteration's first tick.
TEST_F(InputActionsTest, ApiPressesAndReleasesAreJustSeenFromTheNextPhysicsTick) {
	// Worked case, "press in the last tick of an iteration": the press comes at physics 2 of
	// iteration one. Tick 1 logs up. Tick 2 already logs pressed, because the state changes at
	// once, but without just. The process frame of that iteration is just, and so is tick 1 of
	// iteration two.
	const ApiStampCase cases[] = {
		{ "press between frames", true, {},
				{ "physics pressed just-pressed", "physics pressed", "process pressed just-pressed",
						"physics pressed", "physics pressed", "process pressed" } },
		{ "press in the first tick", false, { { "physics", 1, true } },
				{ "physics pressed", "physics pressed just-pressed", "process pressed just-pressed",
						"physics pressed", "physics pressed", "process pressed" } },
		{ "press in the last tick of an iteration", false, { { "physics", 2, true } },
				{ "physics up", "physics pressed", "process pressed just-pressed",
						"physics pressed just-pressed", "physics pressed", "process pressed" } },
		{ "press in a process frame", false, { { "process", 1, true } },
				{ "physics up", "physics up", "process pressed just-pressed",
						"physics pressed just-pressed", "physics pressed", "process pressed" } },
		{ "press and release in consecutive ticks", false, { { "physics", 1, true }, { "physics", 2, false } },
				{ "physics pressed", "physics up just-pressed", "process up just-pressed just-released",
						"physics up just-released", "physics up", "process up" } },
		{ "release in a tick after a press between frames", true, { { "physics", 1, false } },
				{ "physics up just-pressed", "physics up just-released", "process up just-pressed just-released",
						"physics up", "physics up", "process up" } },
	};
	for (const ApiStampCase &test_case : cases) {
		SCOPED_TRACE(test_case.name);
		// The cases share one fixture, so each case starts from an empty journal, the same tick
		// rate and a fresh watcher.
		journal().clear();
		Engine::get_singleton()->set_physics_ticks_per_second(120);
		ActionWatcher *watcher = engine.add_to_root(make_named<ActionWatcher>("Watcher"));
		// The row is captured by reference. The cases array outlives every watcher made in this
		// loop.
		watcher->act = [&test_case](const std::string &p_kind, int p_count) {
			for (const ApiStep &step : test_case.steps) {
				if (p_kind == step.kind && p_count == step.count) {
					if (step.press) {
						Input::get_singleton()->action_press("jump");
					} else {
						Input::get_singleton()->action_release("jump");
					}
				}
			}
		};
		if (test_case.press_before) {
			Input::get_singleton()->action_press("jump");
		}

		engine.iterations(2);

		EXPECT_EQ(journal(), test_case.expected);
		// Freeing the watcher and releasing jump, then running one iteration, lets both take
		// effect. The next case then starts with jump up and no earlier watcher journaling.
		watcher->queue_free();
		Input::get_singleton()->action_release("jump");
		engine.iterations(1);
	}
}

TEST_F(InputActionsTest, APressAndReleaseInOneFrameAreBothSeen) {
	engine.add_to_root(make_named<ActionWatcher>("Watcher"));

	// The press and the release arrive in the same iteration. Both flags show in its first tick
	// and process frame, while the state is already up. The next iteration clears them.
	user.key_tap(KEY_SPACE);
	engine.iterations(2);

	EXPECT_EQ(journal(), (Journal{
								 "physics up just-pressed just-released",
								 "process up just-pressed just-released",
								 "physics up",
								 "process up",
						 }));
}

TEST_F(InputActionsTest, TwoKeysHoldOneActionUntilBothAreUp) {
	// jump now has two bound keys, Space and W.
	InputMap::get_singleton()->action_add_event("jump", action_key(KEY_W));
	engine.add_to_root(make_named<Node>("Scene"));
	Input *input = Input::get_singleton();

	user.key_press(KEY_SPACE);
	user.key_press(KEY_W);
	user.key_release(KEY_SPACE);
	// Space went up but W is still held, so the action stays pressed. Input tracks each key
	// separately.
	engine.iterations(1);
	EXPECT_TRUE(input->is_action_pressed("jump"));
	EXPECT_TRUE(input->is_key_pressed(KEY_W));
	EXPECT_FALSE(input->is_key_pressed(KEY_SPACE));

	user.key_release(KEY_W);
	// Only when the last bound key goes up is the action released.
	engine.iterations(1);
	EXPECT_FALSE(input->is_action_pressed("jump"));
}

// action_press acts at once, without an event; outside the ticks it is "just" in the current
// process frame.
TEST_F(InputActionsTest, ActionPressAndReleaseChangeTheStateAtOnce) {
	Input *input = Input::get_singleton();

	// The requested strength is 2.0, but get_action_strength reports 1.0 below.
	input->action_press("attack", 2.0f);
	EXPECT_TRUE(input->is_action_pressed("attack"));
	EXPECT_TRUE(input->is_action_just_pressed("attack"));
	EXPECT_FLOAT_EQ(input->get_action_strength("attack"), 1.0f);
	// One process frame ends the "just" state set outside the ticks.
	engine.process_frames(1);
	EXPECT_FALSE(input->is_action_just_pressed("attack"));

	input->action_release("attack");
	EXPECT_FALSE(input->is_action_pressed("attack"));
	EXPECT_TRUE(input->is_action_just_released("attack"));
}

class InputProjectTest : public InputTest {
protected:
	// Clears the project folder before the base teardown, so this test's project does not stay
	// current for later tests.
	void TearDown() override {
		godot::standin::ProjectFolder::clear();
		InputTest::TearDown();
	}
};

// steer_left binds a key and the right mouse button with deadzone 0.25. broken holds a Node object
// and a bare integer. Each of these is refused with an engine error, so broken exists with no
// events and the error count is 2. The display section sets the root window size.
TEST_F(InputProjectTest, TheProjectFileFillsTheInputMapAndSizesTheWindow) {
	resources_test::TempProject project;
	project.write("project.godot", R"(config_version=5

[display]

window/size/viewport_width=800
window/size/viewport_height=600

[input]

steer_left={
"deadzone": 0.25,
"events": [Object(InputEventKey,"resource_local_to_scene":false,"resource_name":"","device":-1,"window_id":0,"alt_pressed":false,"shift_pressed":false,"ctrl_pressed":false,"meta_pressed":false,"pressed":false,"keycode":0,"physical_keycode":4194319,"key_label":0,"unicode":0,"location":0,"echo":false,"script":null)
, Object(InputEventMouseButton,"device":-1,"button_index":2,"pressed":false,"script":null)
]
}
broken={
"deadzone": 0.5,
"events": [Object(Node,"name":"x"), 7]
}
)");
	// The folder is set first and the engine restarted after, so the new start reads this project
	// file.
	godot::standin::ProjectFolder::set_current(project.path());
	engine.restart();

	InputMap *map = InputMap::get_singleton();
	ASSERT_TRUE(map->has_action("steer_left"));
	EXPECT_FLOAT_EQ(map->action_get_deadzone("steer_left"), 0.25f);
	const TypedArray<InputEvent> events = map->action_get_events("steer_left");
	ASSERT_EQ(events.size(), 2);
	const Ref<InputEventKey> key = Ref<InputEventKey>(events[0]);
	ASSERT_TRUE(key.is_valid());
	EXPECT_EQ(key->get_physical_keycode(), KEY_LEFT);
	EXPECT_EQ(key->get_device(), InputMap::ALL_DEVICES);
	EXPECT_TRUE(map->has_action("broken"));
	EXPECT_TRUE(map->action_get_events("broken").is_empty());
	EXPECT_EQ(engine.count_engine_errors("Invalid event of the input action \"broken\"."), 2u);
	// The viewport size of 800 by 600 from the display section becomes the root's visible rect.
	EXPECT_EQ(engine.root()->get_visible_rect(), Rect2(0, 0, 800, 600));

	engine.add_to_root(make_named<Node>("Scene"));
	// A right button press matches the mouse binding of steer_left, whose device -1 accepts any
	// device.
	user.mouse_press(MOUSE_BUTTON_RIGHT, Vector2(10, 10));
	engine.iterations(1);
	EXPECT_TRUE(Input::get_singleton()->is_action_pressed("steer_left"));
}

TEST_F(InputActionsTest, TheGameProjectsKeysTriggerItsActions) {
	// Loads the game's own project configuration and applies only its input actions to the map,
	// without restarting the engine. Any problem with a binding shows up as an engine error, which
	// the last check rules out.
	const std::optional<godot::standin::ProjectConfig> config = godot::standin::ProjectConfig::load(QUILLMOOR_GAME_PROJECT_DIR);
	ASSERT_TRUE(config.has_value());
	godot::standin::load_input_actions(config->input_actions);

	EXPECT_TRUE(key_event({ KEY_UP })->is_action_pressed("ui_up"));
	EXPECT_TRUE(key_event({ KEY_J })->is_action_pressed("primary_skill"));
	EXPECT_TRUE(key_event({ KEY_K })->is_action_pressed("secondary_skill"));
	EXPECT_TRUE(key_event({ KEY_V })->is_action_pressed("voice_chat"));
	EXPECT_EQ(engine.engine_errors().size(), 0u);
}

} // namespace
