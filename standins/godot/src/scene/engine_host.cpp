/*
 * EngineHost runs one SceneTree at a time through a fixed order of calls: start creates the tree,
 * makes it the Engine's main loop and runs the registered initializers; boot places autoloads and
 * the main scene under the root; iteration and push_input drive the tree; shutdown saves the quit
 * state, deletes the tree, runs the shutdown hooks and resets the singletons. Each iteration pays
 * off owed physics time in fixed ticks before one process frame. Lifecycle hooks sit in a
 * process-wide registry, and frame hooks sit in the host's own FrameHooks list.
 */
#include "tree_walk.hpp"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/class_access.hpp>
#include <godot_standin/deferred_calls.hpp>
#include <godot_standin/engine_host.hpp>

#include <algorithm>

namespace godot::standin {

namespace {

struct LifecycleHooks {
	std::vector<EngineLifecycleHook> initializers;
	std::vector<EngineLifecycleHook> shutdown_hooks;
};

LifecycleHooks &lifecycle_hooks() {
	// Allocated once and never deleted, so it is not destroyed at process exit and stays usable
	// for registrations made at any time.
	static LifecycleHooks *hooks = new LifecycleHooks();
	return *hooks;
}

enum class Pass { Physics,
	Process };

// One pass over the nodes processing when it starts, in tree order: each node's internal
// callback, then its own. Nodes freed or taken out of the tree meanwhile are skipped; nodes
// added meanwhile wait for the next pass.
void run_processing_pass(SceneTree *p_tree, Pass p_pass, double p_delta) {
	Window *root = p_tree->get_root();
	// Before the root has been handed this tree, or when there is no root, the pass does nothing.
	if (root == nullptr || root->get_tree() != p_tree) {
		return;
	}
	const bool physics = p_pass == Pass::Physics;
	const auto still_here = [p_tree](const TrackedNode &p_entry) {
		return p_entry.is_alive() && p_entry.node->get_tree() == p_tree;
	};
	for (const TrackedNode &entry : snapshot_tree_order(root)) {
		if (!still_here(entry)) {
			continue;
		}
		Node *node = entry.node;
		// The internal callback runs first and may free the node or take it out of the tree, hence
		// the check after it.
		if (physics ? node->is_physics_processing_internal() : node->is_processing_internal()) {
			node->notification(physics ? Node::NOTIFICATION_INTERNAL_PHYSICS_PROCESS : Node::NOTIFICATION_INTERNAL_PROCESS);
			if (!still_here(entry)) {
				continue;
			}
		}
		if (physics ? node->is_physics_processing() : node->is_processing()) {
			if (physics) {
				node->_physics_process(p_delta);
			} else {
				node->_process(p_delta);
			}
			// _process or _physics_process may have freed or moved the node, so the notification
			// is sent only if the node is still here.
			if (still_here(entry)) {
				node->notification(physics ? Node::NOTIFICATION_PHYSICS_PROCESS : Node::NOTIFICATION_PROCESS);
			}
		}
	}
}

} // namespace

// The initializer is also kept for every later start; the result is always true.
bool register_engine_class_initializer(EngineLifecycleHook p_initializer) {
	lifecycle_hooks().initializers.push_back(p_initializer);
	if (EngineHost::get().is_started()) {
		p_initializer(); // a library loaded while the engine runs
	}
	return true;
}

// Not run now: shutdown calls these in the reverse of their registration order.
bool register_engine_shutdown_hook(EngineLifecycleHook p_hook) {
	lifecycle_hooks().shutdown_hooks.push_back(p_hook);
	return true;
}

EngineHost &EngineHost::get() {
	static EngineHost *host = new EngineHost();
	return *host;
}

void EngineHost::start() {
	if (tree != nullptr) {
		return;
	}
	Engine *engine = Engine::get_singleton();
	OS::get_singleton();
	tree = memnew(SceneTree);
	standin::EngineAccess::set_main_loop(engine, tree);
	quit_requested = false;
	exit_code = 0;
	booted = false;
	physics_time_owed = 0.0;
	// Index loop: an initializer may add another one.
	LifecycleHooks &hooks = lifecycle_hooks();
	for (size_t i = 0; i < hooks.initializers.size(); ++i) {
		hooks.initializers[i]();
	}
}

void EngineHost::boot(const std::vector<Node *> &p_autoloads_in_order, Node *p_main_scene_or_null) {
	// Needs start first and runs once per start; shutdown clears booted.
	ERR_FAIL_NULL_MSG(tree, "The engine is not started.");
	ERR_FAIL_COND_MSG(booted, "The engine has booted already.");
	booted = true;
	Window *root = tree->get_root();
	// Autoloads go under the root in the given order and before the main scene, so they come first
	// in tree order.
	for (Node *autoload : p_autoloads_in_order) {
		if (autoload == nullptr) {
			ERR_PRINT("An autoload is null; it is skipped.");
			continue;
		}
		root->add_child(autoload);
	}
	if (p_main_scene_or_null != nullptr) {
		root->add_child(p_main_scene_or_null);
		tree->set_current_scene(p_main_scene_or_null);
	}
	// The root is handed its tree only after every node above is in place under it.
	standin::NodeAccess::set_tree(root, tree);
}

void EngineHost::physics_tick(double p_delta) {
	ERR_FAIL_NULL_MSG(tree, "The engine is not started.");
	Engine *engine = Engine::get_singleton();
	// As the engine: the tick's number counts from its start, so its callbacks read 1 in the first.
	standin::EngineAccess::set_in_physics_frame(engine, true);
	standin::EngineAccess::count_physics_frame(engine);
	standin::SceneTreeAccess::set_physics_delta(tree, p_delta);
	frame_hooks.run(FrameStage::PHYSICS_TICK_START, p_delta);
	run_processing_pass(tree, Pass::Physics, p_delta);
	// Calls deferred during the pass run before queued frees are carried out, so frees that those
	// calls queue still happen within this tick.
	DeferredCalls::flush();
	standin::SceneTreeAccess::flush_delete_queue(tree);
	frame_hooks.run(FrameStage::PHYSICS_STEP, p_delta);
	standin::EngineAccess::set_in_physics_frame(engine, false);
}

void EngineHost::process_frame(double p_delta) {
	ERR_FAIL_NULL_MSG(tree, "The engine is not started.");
	standin::SceneTreeAccess::set_process_delta(tree, p_delta);
	frame_hooks.run(FrameStage::PROCESS_FRAME_START, p_delta);
	DeferredCalls::flush();
	run_processing_pass(tree, Pass::Process, p_delta);
	DeferredCalls::flush();
	standin::SceneTreeAccess::flush_delete_queue(tree);
	frame_hooks.run(FrameStage::PROCESS_FRAME_END, p_delta);
	// Counted last, unlike physics frames, so callbacks in a process frame still read the count
	// from before it: 0 in the first frame, while the first physics tick reads 1.
	standin::EngineAccess::count_process_frame(Engine::get_singleton());
}

bool EngineHost::iteration() {
	ERR_FAIL_NULL_V_MSG(tree, false, "The engine is not started.");
	const double tick = 1.0 / Engine::get_singleton()->get_physics_ticks_per_second();
	frame_hooks.run(FrameStage::FRAME_START, DEFAULT_FRAME_DELTA);
	physics_time_owed += DEFAULT_FRAME_DELTA;
	// The tolerance keeps rates like 60 per second at a whole number of ticks per frame.
	constexpr double tolerance = 1e-9;
	// Each frame adds one frame delta and then runs whole ticks for as long as the owed time
	// covers them. If the frame delta were 1/60 and the rate 30, a tick would run every second
	// frame as the remainder carries over.
	while (physics_time_owed + tolerance >= tick) {
		// Rounding can leave owed time a hair below zero after the tolerance has let a tick
		// through; the result is clamped to 0.
		physics_time_owed = std::max(0.0, physics_time_owed - tick);
		physics_tick(tick);
		// A quit stops the remaining ticks, but the process frame below still runs once.
		if (is_quit_requested()) {
			break;
		}
	}
	process_frame(DEFAULT_FRAME_DELTA);
	return !is_quit_requested();
}

bool EngineHost::is_quit_requested() const {
	return tree != nullptr ? standin::SceneTreeAccess::is_quit_requested(tree) : quit_requested;
}

int EngineHost::get_exit_code() const {
	return tree != nullptr ? standin::SceneTreeAccess::get_exit_code(tree) : exit_code;
}

void EngineHost::push_input(const Ref<InputEvent> &p_event) {
	ERR_FAIL_NULL_MSG(tree, "The engine is not started.");
	tree->get_root()->push_input(p_event);
}

void EngineHost::shutdown() {
	if (tree == nullptr) {
		return;
	}
	quit_requested = standin::SceneTreeAccess::is_quit_requested(tree);
	exit_code = standin::SceneTreeAccess::get_exit_code(tree);
	standin::SceneTreeAccess::finalize(tree);
	// Exit callbacks may have posted calls or queued frees of nodes outside the tree.
	DeferredCalls::flush();
	standin::SceneTreeAccess::flush_delete_queue(tree);
	Engine *engine = Engine::get_singleton();
	standin::EngineAccess::set_main_loop(engine, nullptr);
	// The pointer is cleared before the delete, so code that runs while the tree is being
	// destroyed already finds tree null.
	SceneTree *finished = tree;
	tree = nullptr;
	memdelete(finished);

	LifecycleHooks &hooks = lifecycle_hooks();
	for (auto hook = hooks.shutdown_hooks.rbegin(); hook != hooks.shutdown_hooks.rend(); ++hook) {
		(*hook)();
	}
	// Deferred calls and frame hooks from this run are dropped so that none of them reach the next
	// start.
	DeferredCalls::clear();
	frame_hooks.clear();
	booted = false;
	physics_time_owed = 0.0;
	standin::SingletonAccess::reset(engine);
	standin::SingletonAccess::reset(OS::get_singleton());
}

} // namespace godot::standin
