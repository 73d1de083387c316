#pragma once

// Extension-style nodes for the input and UI tests. Each writes what reached it into one journal
// ("<callback> <node name>"), so a test reads the order in which the engine delivered an event.

#include <godot_cpp/classes/area2d.hpp>
#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <godot_standin_harness/user_input.hpp>

#include <functional>
#include <string>
#include <vector>

namespace input_test {

using namespace godot;
using Journal = std::vector<std::string>;

inline Journal &journal() {
	static Journal lines;
	return lines;
}

inline std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

inline void note(const std::string &p_what, const Node *p_node) {
	journal().push_back(p_what + " " + text_of(p_node->get_name()));
}

// Every node-level input callback; `handles_in` names the callback that marks the event handled.
class InputJournalNode : public Node {
	GDCLASS(InputJournalNode, Node)

public:
	std::string handles_in;

	void _input(const Ref<InputEvent> &) override { seen("input"); }
	void _shortcut_input(const Ref<InputEvent> &) override { seen("shortcut"); }
	void _unhandled_key_input(const Ref<InputEvent> &) override { seen("unhandled_key"); }
	void _unhandled_input(const Ref<InputEvent> &) override { seen("unhandled"); }

protected:
	static void _bind_methods() {}

private:
	void seen(const std::string &p_callback) {
		note(p_callback, this);
		if (handles_in == p_callback) {
			get_viewport()->set_input_as_handled();
		}
	}
};

// A control that notes each GUI event with the event's position in its own frame (touches).
class GuiProbe : public Control {
	GDCLASS(GuiProbe, Control)

public:
	bool accepts = false;

	void _gui_input(const Ref<InputEvent> &p_event) override {
		std::string line = "gui";
		if (const Ref<InputEventScreenTouch> touch = p_event; touch.is_valid()) {
			line += touch->is_pressed() ? "-press(" : "-release(";
			line += std::to_string(static_cast<int>(touch->get_position().x)) + "," +
					std::to_string(static_cast<int>(touch->get_position().y)) + ")";
		}
		note(line, this);
		if (accepts) {
			accept_event();
		}
	}

protected:
	static void _bind_methods() {}
};

// Records the actions' state seen by each physics tick and process frame; `act`, when set, runs
// first in each (with "physics" or "process" and how many of that kind this one is, from 1).
class ActionWatcher : public Node {
	GDCLASS(ActionWatcher, Node)

public:
	StringName action = "jump";
	std::function<void(const std::string &, int)> act;

	void _physics_process(double) override { callback("physics", ++physics_ticks); }
	void _process(double) override { callback("process", ++process_frames); }

protected:
	static void _bind_methods() {}

private:
	void callback(const std::string &p_kind, int p_count) {
		if (act) {
			act(p_kind, p_count);
		}
		journal().push_back(p_kind + " " + state());
	}

	std::string state() const {
		const Input *input = Input::get_singleton();
		std::string text;
		text += input->is_action_pressed(action) ? "pressed" : "up";
		text += input->is_action_just_pressed(action) ? " just-pressed" : "";
		text += input->is_action_just_released(action) ? " just-released" : "";
		return text;
	}

	int physics_ticks = 0;
	int process_frames = 0;
};

inline void register_input_test_classes() {
	if (ClassDB::class_exists("InputJournalNode")) {
		return;
	}
	GDREGISTER_CLASS(InputJournalNode);
	GDREGISTER_CLASS(GuiProbe);
	GDREGISTER_CLASS(ActionWatcher);
}

template <typename T>
T *make_named(const char *p_name) {
	T *node = memnew(T);
	node->set_name(p_name);
	return node;
}

// Notes "<signal> <node name>" on each emission of p_signal.
inline void note_signal(Object *p_emitter, const char *p_signal, const Node *p_named) {
	const std::string line = std::string(p_signal) + " " + text_of(p_named->get_name());
	p_emitter->connect(p_signal, godot::standin::make_function_callable([line](const Variant **, int) {
		journal().push_back(line);
		return Variant();
	},
										 p_emitter));
}

// Engine test with the probe classes registered, an empty journal and a user.
class InputTest : public godot::standin::testing::EngineTest {
protected:
	void SetUp() override {
		register_input_test_classes();
		journal().clear();
	}
	void TearDown() override { journal().clear(); }

	godot::standin::testing::UserInput user;
};

} // namespace input_test
