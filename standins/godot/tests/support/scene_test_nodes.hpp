#pragma once

// Extension-style node classes for the scene tests. Each records its callbacks in one journal,
// so a test reads the order in which the engine called them.

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <functional>
#include <string>
#include <vector>

namespace scene_test {

using namespace godot;

inline std::vector<std::string> &journal() {
	static std::vector<std::string> lines;
	return lines;
}

inline std::string text_of(const String &p_text) {
	return p_text.utf8().get_data();
}

// Records enter, ready and exit; a test may add behaviour to each.
class TreeProbe : public Node {
	GDCLASS(TreeProbe, Node)

public:
	std::function<void(TreeProbe *)> on_enter;
	std::function<void(TreeProbe *)> on_ready;
	std::function<void(TreeProbe *)> on_exit;
	int enter_count = 0;
	int ready_count = 0;

	void _enter_tree() override {
		++enter_count;
		note("enter");
		if (on_enter) {
			on_enter(this);
		}
	}
	void _ready() override {
		++ready_count;
		note("ready");
		if (on_ready) {
			on_ready(this);
		}
	}
	void _exit_tree() override {
		note("exit");
		if (on_exit) {
			on_exit(this);
		}
	}
	void record(const String &p_what) { note(text_of(p_what)); }
	void note(const std::string &p_what) const { journal().push_back(p_what + " " + text_of(get_name())); }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("record", "what"), &TreeProbe::record); }
};

// Overrides both process callbacks.
class ProcessProbe : public TreeProbe {
	GDCLASS(ProcessProbe, TreeProbe)

public:
	std::function<void(ProcessProbe *)> on_process;
	std::function<void(ProcessProbe *)> on_physics_process;

	void _process(double) override {
		note("process");
		if (on_process) {
			on_process(this);
		}
	}
	void _physics_process(double) override {
		note("physics");
		if (on_physics_process) {
			on_physics_process(this);
		}
	}

protected:
	static void _bind_methods() {}
};

class PhysicsProbe : public Node {
	GDCLASS(PhysicsProbe, Node)

public:
	void _physics_process(double) override {}

protected:
	static void _bind_methods() {}
};

// Records events; may mark them handled.
class InputProbe : public Node {
	GDCLASS(InputProbe, Node)

public:
	bool handles = false;
	void _input(const Ref<InputEvent> &) override {
		journal().push_back("input " + text_of(get_name()));
		if (handles) {
			get_viewport()->set_input_as_handled();
		}
	}

protected:
	static void _bind_methods() {}
};

class UnhandledInputProbe : public Node {
	GDCLASS(UnhandledInputProbe, Node)

public:
	void _unhandled_input(const Ref<InputEvent> &) override { journal().push_back("unhandled " + text_of(get_name())); }

protected:
	static void _bind_methods() {}
};

// Overrides _process but switches it off in _ready, as many of the library's nodes do.
class ReadyOffProbe : public Node {
	GDCLASS(ReadyOffProbe, Node)

public:
	void _ready() override { set_process(false); }
	void _process(double) override { journal().push_back("process ReadyOffProbe"); }

protected:
	static void _bind_methods() {}
};

// Registered as a runtime class: inert in the editor.
class RuntimeProbe : public Node {
	GDCLASS(RuntimeProbe, Node)

public:
	static inline int constructed = 0;
	static inline int readied = 0;
	static inline int processed = 0;
	RuntimeProbe() { ++constructed; }
	void _ready() override { ++readied; }
	void _process(double) override { ++processed; }

protected:
	static void _bind_methods() {}
};

inline void register_scene_test_classes() {
	if (ClassDB::class_exists("TreeProbe")) {
		return;
	}
	GDREGISTER_CLASS(TreeProbe);
	GDREGISTER_CLASS(ProcessProbe);
	GDREGISTER_CLASS(PhysicsProbe);
	GDREGISTER_CLASS(InputProbe);
	GDREGISTER_CLASS(UnhandledInputProbe);
	GDREGISTER_CLASS(ReadyOffProbe);
	GDREGISTER_RUNTIME_CLASS(RuntimeProbe);
}

template <typename T>
T *make_named(const char *p_name) {
	T *node = memnew(T);
	node->set_name(p_name);
	return node;
}

// Engine test with the probe classes registered and an empty journal.
class SceneTest : public godot::standin::testing::EngineTest {
protected:
	void SetUp() override {
		register_scene_test_classes();
		journal().clear();
	}
	void TearDown() override { journal().clear(); }
};

using Journal = std::vector<std::string>;

} // namespace scene_test
