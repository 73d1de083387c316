#pragma once

#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_standin/frame_hooks.hpp>

#include <cstdint>
#include <vector>

namespace godot {
class Node;
class SceneTree;
} // namespace godot

namespace godot::standin {

using EngineLifecycleHook = void (*)();

// Other layers plug in here (resource loader, input, 3D, UI): the initializers run at every
// EngineHost::start(), in the order added; the shutdown hooks run at every shutdown(), after the
// tree is freed, last added first.
bool register_engine_class_initializer(EngineLifecycleHook p_initializer);
bool register_engine_shutdown_hook(EngineLifecycleHook p_hook);

// The headless engine of this process: the scene tree and its main loop. Main thread only.
//
// One iteration: FRAME_START hooks; the physics ticks due; one process frame.
// Physics tick: PHYSICS_TICK_START hooks; internal then user _physics_process per node in tree
// order (over the nodes processing when the pass starts); deferred calls; delete queue;
// PHYSICS_STEP hooks; physics frame counter + 1.
// Process frame: PROCESS_FRAME_START hooks; deferred calls; internal then user _process per node
// in tree order; deferred calls; delete queue; PROCESS_FRAME_END hooks; frame counter + 1.
class EngineHost {
public:
	static constexpr double DEFAULT_FRAME_DELTA = 1.0 / 60.0;

	static EngineHost &get();

	// Resets the frame counters, creates the scene tree with its root window (not yet inside the
	// tree) and runs the initializers. Again only after shutdown(). The engine classes are in
	// ClassDB already: they register while the engine library loads.
	void start();
	bool is_started() const { return tree != nullptr; }
	SceneTree *get_tree() const { return tree; }

	// Adds the autoloads (in order) and the main scene to the root while the root is outside the
	// tree, then lets the root enter: every _enter_tree runs before any _ready. The main scene
	// becomes the current scene.
	void boot(const std::vector<Node *> &p_autoloads_in_order, Node *p_main_scene_or_null);

	void physics_tick(double p_delta);
	void process_frame(double p_delta);
	// One frame of DEFAULT_FRAME_DELTA: the FRAME_START hooks, the physics ticks due at the engine's
	// tick rate (one at 60 per second), then one process frame. False once quit() was called; a
	// quit during a physics tick skips the remaining ticks but still runs the process frame.
	bool iteration();
	bool is_quit_requested() const;
	int get_exit_code() const;

	// Delivers an input event to the root window (see Viewport::push_input).
	void push_input(const Ref<InputEvent> &p_event);

	// The layers' hooks in the frame stages. They belong to one run of the engine: add them from an
	// engine initializer; shutdown() removes every one left.
	FrameHooks &get_frame_hooks() { return frame_hooks; }

	// Frees the tree (exit callbacks run), then runs the deferred calls and the delete queue,
	// deletes the tree, runs the shutdown hooks, removes the frame hooks and resets the Engine and
	// OS settings and the editor hint. The ClassDB keeps
	// the engine classes.
	void shutdown();

private:
	EngineHost() = default;

	SceneTree *tree = nullptr;
	FrameHooks frame_hooks;
	double physics_time_owed = 0.0;
	int exit_code = 0;
	bool quit_requested = false;
	bool booted = false;
};

} // namespace godot::standin

#define GODOT_STANDIN_ENGINE_INITIALIZER_CONCAT2(m_a, m_b) m_a##m_b
#define GODOT_STANDIN_ENGINE_INITIALIZER_CONCAT(m_a, m_b) GODOT_STANDIN_ENGINE_INITIALIZER_CONCAT2(m_a, m_b)
// At namespace scope in a source file of the stand-in: GODOT_STANDIN_ENGINE_INITIALIZER(my_layer_start);
#define GODOT_STANDIN_ENGINE_INITIALIZER(m_initializer)                                                               \
	[[maybe_unused]] static const bool GODOT_STANDIN_ENGINE_INITIALIZER_CONCAT(engine_initializer_added_, __LINE__) = \
			::godot::standin::register_engine_class_initializer(m_initializer)
