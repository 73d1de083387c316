/*
 * Engine keeps process-wide frame counters and the physics tick rate, forwards the editor hint to
 * EngineState, puts its values back to defaults on request and exposes its getters to scripts
 * through ClassDB.
 */
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/main_loop.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/engine_state.hpp>

namespace godot {

// Lives as long as the process, like the engine's: library code may ask it before the host starts.
Engine *Engine::get_singleton() {
	// Created on the first call and never deleted, so every later call returns the same object.
	static Engine *singleton = memnew(Engine);
	return singleton;
}

bool Engine::is_editor_hint() const {
	return standin::EngineState::is_editor_hint();
}

void Engine::set_editor_hint(bool p_enabled) {
	standin::EngineState::set_editor_hint(p_enabled);
}

void Engine::set_physics_ticks_per_second(int32_t p_ticks_per_second) {
	// Zero or less is refused and the old rate is kept; EngineHost::iteration divides 1 by this
	// rate to get the length of a tick.
	ERR_FAIL_COND_MSG(p_ticks_per_second <= 0, "Engine iterations per second must be greater than 0.");
	physics_ticks_per_second = p_ticks_per_second;
}

void Engine::_standin_reset() {
	// The hint lives in EngineState, not in this object, so the reset has to go through the
	// setter.
	set_editor_hint(false);
	frames_per_second = 60.0;
	process_frames = 0;
	physics_frames = 0;
	physics_ticks_per_second = 60;
	in_physics_frame = false;
}

void Engine::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_editor_hint"), &Engine::is_editor_hint);
	ClassDB::bind_method(D_METHOD("get_frames_per_second"), &Engine::get_frames_per_second);
	ClassDB::bind_method(D_METHOD("get_process_frames"), &Engine::get_process_frames);
	ClassDB::bind_method(D_METHOD("get_physics_frames"), &Engine::get_physics_frames);
	ClassDB::bind_method(D_METHOD("is_in_physics_frame"), &Engine::is_in_physics_frame);
	ClassDB::bind_method(D_METHOD("set_physics_ticks_per_second", "physics_ticks_per_second"),
			&Engine::set_physics_ticks_per_second);
	ClassDB::bind_method(D_METHOD("get_physics_ticks_per_second"), &Engine::get_physics_ticks_per_second);
	ClassDB::bind_method(D_METHOD("get_main_loop"), &Engine::get_main_loop);
}

} // namespace godot
