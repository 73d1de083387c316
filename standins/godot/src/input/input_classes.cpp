/*
 * Registers the input event classes, InputMap and Input with ClassDB. At each engine start it
 * resets both singletons, loads the current project's input actions and adds a frame-start hook
 * that flushes buffered events. At shutdown only Input is reset.
 */
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/input_event_action.hpp>
#include <godot_cpp/classes/input_event_key.hpp>
#include <godot_cpp/classes/input_event_mouse_button.hpp>
#include <godot_cpp/classes/input_event_mouse_motion.hpp>
#include <godot_cpp/classes/input_event_screen_drag.hpp>
#include <godot_cpp/classes/input_event_screen_touch.hpp>
#include <godot_cpp/classes/input_map.hpp>
#include <godot_standin/class_access.hpp>
#include <godot_standin/engine_classes.hpp>
#include <godot_standin/engine_host.hpp>
#include <godot_standin/input_actions.hpp>

namespace godot {

namespace {

void register_input_classes() {
	// Each base class is listed before the classes derived from it.
	ClassDB::register_engine_class<InputEvent>();
	ClassDB::register_engine_class<InputEventFromWindow>();
	ClassDB::register_engine_class<InputEventWithModifiers>();
	ClassDB::register_engine_class<InputEventKey>();
	ClassDB::register_engine_class<InputEventMouse>();
	ClassDB::register_engine_class<InputEventMouseButton>();
	ClassDB::register_engine_class<InputEventMouseMotion>();
	ClassDB::register_engine_class<InputEventScreenTouch>();
	ClassDB::register_engine_class<InputEventScreenDrag>();
	ClassDB::register_engine_class<InputEventAction>();
	ClassDB::register_engine_class<InputMap>();
	ClassDB::register_engine_class<Input>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_input_classes);

// A fresh input state and the project's actions for each run; buffered events reach the tree at
// the start of each iteration, as the engine's display server flushes them.
void start_input() {
	standin::SingletonAccess::reset(Input::get_singleton());
	standin::SingletonAccess::reset(InputMap::get_singleton());
	// With no project folder or no loadable config, the map stays empty and no error is raised.
	if (const std::optional<std::filesystem::path> project_dir = standin::ProjectFolder::get_current()) {
		if (const std::optional<standin::ProjectConfig> config = standin::ProjectConfig::load(*project_dir)) {
			standin::load_input_actions(config->input_actions);
		}
	}
	// The hook ignores the frame delta; the order constant places the flush among the other
	// frame-start hooks.
	standin::EngineHost::get().get_frame_hooks().add(standin::FrameStage::FRAME_START, standin::FRAME_HOOK_ORDER_INPUT,
			"input_flush", [](double) { Input::get_singleton()->flush_buffered_events(); });
}

GODOT_STANDIN_ENGINE_INITIALIZER(start_input);

// Events still buffered hold references; the next run starts empty anyway.
void stop_input() {
	// InputMap is left as it is here; the next start resets it.
	standin::SingletonAccess::reset(Input::get_singleton());
}

// Registers the hook during static initialization; the flag is kept only for that side effect.
[[maybe_unused]] const bool input_shutdown_added = standin::register_engine_shutdown_hook(&stop_input);

} // namespace

} // namespace godot
