#include "input_test_nodes.hpp"

#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/label.hpp>

#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

using namespace godot;
using namespace input_test;

namespace {

// Listens to its own "gui_input" through a bound method, the way the library's touch controls do.
class TouchListener : public Control {
	GDCLASS(TouchListener, Control)

public:
	std::vector<std::string> seen;

	void _ready() override { connect("gui_input", Callable(this, "on_input_event")); }
	void on_input_event(const Ref<InputEvent> &p_event) {
		const Ref<InputEventScreenTouch> touch = p_event;
		seen.push_back(touch.is_valid() ? (touch->is_pressed() ? "touch down" : "touch up") : text_of(p_event->get_class()));
	}

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("on_input_event"), &TouchListener::on_input_event); }
};

// Notes the control notifications it hears.
class NotedControl : public Control {
	GDCLASS(NotedControl, Control)

public:
	void _notification(int p_what) {
		switch (p_what) {
			case NOTIFICATION_RESIZED:
				note("notification resized", this);
				break;
			case NOTIFICATION_FOCUS_ENTER:
				note("notification focus enter", this);
				break;
			case NOTIFICATION_FOCUS_EXIT:
				note("notification focus exit", this);
				break;
			case NOTIFICATION_VISIBILITY_CHANGED:
				note("notification visibility", this);
				break;
			default:
				break;
		}
	}

protected:
	static void _bind_methods() {}
};

GuiProbe *make_probe(const char *p_name, Control::MouseFilter p_filter, const Rect2 &p_rect) {
	GuiProbe *probe = make_named<GuiProbe>(p_name);
	probe->set_mouse_filter(p_filter);
	probe->set_position(p_rect.position);
	probe->set_size(p_rect.size);
	return probe;
}

// Screen (PASS, whole window)
//   Panel (STOP, 100,100 200x200)
//     Inner (PASS, 10,10 50x50 in the panel)
//     Caption (a Label over the whole panel: IGNORE)
//   Overlay (IGNORE, whole window, on top)
class GuiInputTest : public InputTest {
protected:
	void SetUp() override {
		InputTest::SetUp();
		Input::get_singleton()->set_emulate_mouse_from_touch(false);
		screen = engine.add_to_root(make_probe("Screen", Control::MOUSE_FILTER_PASS, Rect2(0, 0, 1152, 648)));
		panel = make_probe("Panel", Control::MOUSE_FILTER_STOP, Rect2(100, 100, 200, 200));
		screen->add_child(panel);
		inner = make_probe("Inner", Control::MOUSE_FILTER_PASS, Rect2(10, 10, 50, 50));
		panel->add_child(inner);
		Label *caption = make_named<Label>("Caption");
		caption->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
		panel->add_child(caption);
		screen->add_child(make_probe("Overlay", Control::MOUSE_FILTER_IGNORE, Rect2(0, 0, 1152, 648)));
	}

	GuiProbe *screen = nullptr;
	GuiProbe *panel = nullptr;
	GuiProbe *inner = nullptr;
};

struct TouchCase {
	const char *name;
	Vector2 point;
	Journal expected;
};

// The topmost control under the point that is not IGNORE gets the touch in its own frame; it goes
// up through PASS controls and ends at the first STOP one.
TEST_F(GuiInputTest, ATouchGoesToTheControlUnderItAndUpWhilePassing) {
	const TouchCase cases[] = {
		{ "inner control, then its stopping parent", Vector2(120, 130), { "gui-press(10,20) Inner", "gui-press(20,30) Panel" } },
		{ "panel beside the inner control", Vector2(250, 250), { "gui-press(150,150) Panel" } },
		{ "screen only", Vector2(500, 500), { "gui-press(500,500) Screen" } },
	};
	int32_t finger = 0;
	for (const TouchCase &row : cases) {
		SCOPED_TRACE(row.name);
		journal().clear();
		user.touch_press(finger++, row.point);
		engine.iterations(1);
		EXPECT_EQ(journal(), row.expected);
	}
}

// The release and the drags of a finger go to the control its press went to, wherever it is now.
TEST_F(GuiInputTest, AFingersReleaseGoesToTheControlItPressed) {
	user.touch_press(3, Vector2(120, 120));
	user.touch_press(4, Vector2(500, 500));
	user.touch_drag(3, Vector2(480, 480));
	user.touch_release(4);
	user.touch_release(3);
	engine.iterations(1);

	EXPECT_EQ(journal(), (Journal{
								 "gui-press(10,10) Inner",
								 "gui-press(20,20) Panel",
								 "gui-press(500,500) Screen",
								 "gui Inner",
								 "gui Panel",
								 "gui-release(500,500) Screen",
								 "gui-release(490,490) Inner",
								 "gui-release(500,500) Panel",
						 }));
}

TEST_F(GuiInputTest, HiddenControlsAreSkipped) {
	panel->hide();

	user.touch_press(0, Vector2(120, 120));
	engine.iterations(1);

	EXPECT_EQ(journal(), (Journal{ "gui-press(120,120) Screen" }));
}

// The signal comes first; an accepted event goes no further up.
TEST_F(GuiInputTest, TheSignalPrecedesTheCallbackAndAcceptingStops) {
	note_signal(inner, "gui_input", inner);
	inner->accepts = true;

	user.touch_press(0, Vector2(120, 120));
	engine.iterations(1);

	EXPECT_EQ(journal(), (Journal{ "gui_input Inner", "gui-press(10,10) Inner" }));
}

// With emulation on (the engine's default) the first finger is also the left mouse button, sent
// before the touch itself.
TEST_F(GuiInputTest, TheFirstFingerAlsoPressesTheMouse) {
	Input::get_singleton()->set_emulate_mouse_from_touch(true);

	user.touch_press(0, Vector2(250, 250));
	user.touch_press(1, Vector2(260, 260));
	engine.iterations(1);

	EXPECT_EQ(journal(), (Journal{ "gui Panel", "gui-press(150,150) Panel", "gui-press(160,160) Panel" }));
	EXPECT_TRUE(Input::get_singleton()->is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
	user.touch_release(0);
	engine.iterations(1);
	EXPECT_FALSE(Input::get_singleton()->is_mouse_button_pressed(MOUSE_BUTTON_LEFT));
}

TEST_F(GuiInputTest, ABoundMethodConnectedToGuiInputGetsTheEvents) {
	if (!ClassDB::class_exists("TouchListener")) {
		GDREGISTER_CLASS(TouchListener);
	}
	Input::get_singleton()->set_emulate_mouse_from_touch(true);
	TouchListener *listener = make_named<TouchListener>("Listener");
	listener->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT);
	engine.add_to_root(make_named<Node>("Body"))->add_child(listener);

	user.touch_press(0, Vector2(900, 400));
	user.touch_release(0);
	engine.iterations(1);

	EXPECT_EQ(listener->seen, (std::vector<std::string>{ "InputEventMouseButton", "touch down", "InputEventMouseButton", "touch up" }));
}

class GuiFocusTest : public GuiInputTest {
protected:
	void SetUp() override {
		GuiInputTest::SetUp();
		for (GuiProbe *probe : { panel, inner }) {
			note_signal(probe, "focus_entered", probe);
			note_signal(probe, "focus_exited", probe);
		}
	}
};

TEST_F(GuiFocusTest, OneControlOfTheViewportHasTheFocus) {
	panel->set_focus_mode(Control::FOCUS_ALL);
	inner->set_focus_mode(Control::FOCUS_ALL);

	panel->grab_focus();
	inner->grab_focus();
	inner->grab_focus();

	EXPECT_EQ(journal(), (Journal{ "focus_entered Panel", "focus_exited Panel", "focus_entered Inner" }));
	EXPECT_EQ(engine.root()->gui_get_focus_owner(), inner);
	EXPECT_TRUE(inner->has_focus());
	EXPECT_FALSE(panel->has_focus());
}

TEST_F(GuiFocusTest, AControlWithoutAFocusModeCannotTakeIt) {
	const godot::standin::EngineMessageCapture messages;

	inner->grab_focus();

	EXPECT_EQ(engine.root()->gui_get_focus_owner(), nullptr);
	const std::vector<godot::standin::EngineMessage> seen = messages.messages();
	ASSERT_EQ(seen.size(), 1u);
	EXPECT_EQ(seen[0].kind, godot::standin::EngineMessageKind::Warning);
	EXPECT_EQ(seen[0].message, "This control can't grab focus. Use set_focus_mode() to allow a control to get focus.");
}

TEST_F(GuiFocusTest, HidingOrReleasingLosesTheFocusLeavingTheTreeSilently) {
	inner->set_focus_mode(Control::FOCUS_ALL);
	inner->grab_focus();
	panel->hide();
	EXPECT_EQ(engine.root()->gui_get_focus_owner(), nullptr);

	panel->show();
	inner->grab_focus();
	inner->release_focus();
	inner->grab_focus();
	panel->remove_child(inner);

	EXPECT_EQ(engine.root()->gui_get_focus_owner(), nullptr);
	EXPECT_EQ(journal(), (Journal{ "focus_entered Inner", "focus_exited Inner", "focus_entered Inner", "focus_exited Inner", "focus_entered Inner" }));
	memdelete(inner);
}

// The engine's reactions come first, then the extension class's _notification; hiding drops the
// focus within the engine's reaction, and a focus exit reaches the extension class first.
TEST_F(GuiFocusTest, ExtensionControlsHearTheNotificationsAfterTheSignals) {
	if (!ClassDB::class_exists("NotedControl")) {
		GDREGISTER_CLASS(NotedControl);
	}
	NotedControl *control = make_named<NotedControl>("Noted");
	screen->add_child(control);
	for (const char *signal : { "resized", "focus_entered", "focus_exited", "visibility_changed" }) {
		note_signal(control, signal, control);
	}
	control->set_focus_mode(Control::FOCUS_ALL);

	control->set_size(Vector2(10, 10));
	control->grab_focus();
	control->hide();

	EXPECT_EQ(journal(), (Journal{ "resized Noted", "notification resized Noted", "focus_entered Noted", "notification focus enter Noted", "visibility_changed Noted", "notification focus exit Noted", "focus_exited Noted", "notification visibility Noted" }));
}

// Keys go to the focus owner alone, not up to its parents.
TEST_F(GuiFocusTest, KeysReachTheFocusOwnerOnly) {
	inner->set_focus_mode(Control::FOCUS_ALL);
	user.key_press(KEY_A);
	engine.iterations(1);
	EXPECT_TRUE(journal().empty());

	inner->grab_focus();
	journal().clear();
	user.key_press(KEY_A);
	engine.iterations(1);
	EXPECT_EQ(journal(), (Journal{ "gui Inner" }));
}

// A left click focuses the first control up the chain with a focus mode.
TEST_F(GuiFocusTest, ALeftClickFocusesTheClickedControl) {
	panel->set_focus_mode(Control::FOCUS_CLICK);

	user.mouse_click(MOUSE_BUTTON_LEFT, Vector2(120, 120));
	engine.iterations(1);

	EXPECT_EQ(engine.root()->gui_get_focus_owner(), panel);
	EXPECT_EQ(journal(), (Journal{ "focus_entered Panel", "gui Inner", "gui Panel", "gui Inner", "gui Panel" }));
}

} // namespace
