#pragma once

#include <godot_cpp/classes/object.hpp>

#include <cstdint>

namespace godot {

class MainLoop;

namespace standin {
struct EngineAccess;
struct SingletonAccess;
} // namespace standin

// The engine's singleton. Always available; the engine host resets the stand-in settings at
// shutdown.
class Engine : public Object {
	GDSTANDIN_ENGINE_CLASS(Engine, Object)
	friend struct standin::EngineAccess;
	friend struct standin::SingletonAccess;

public:
	static Engine *get_singleton();

	bool is_editor_hint() const;
	double get_frames_per_second() const { return frames_per_second; }
	// Process frames completed: the first process frame sees 0.
	uint64_t get_process_frames() const { return process_frames; }
	// Physics ticks started: the first tick sees 1, a process frame the ticks run before it.
	uint64_t get_physics_frames() const { return physics_frames; }
	bool is_in_physics_frame() const { return in_physics_frame; }
	void set_physics_ticks_per_second(int32_t p_ticks_per_second);
	int32_t get_physics_ticks_per_second() const { return physics_ticks_per_second; }
	MainLoop *get_main_loop() const { return main_loop; }

protected:
	static void _bind_methods();

private:
	Engine() = default;

	// Engine side (standin::EngineAccess): settings for tests and the host.
	void set_editor_hint(bool p_enabled);
	void set_frames_per_second(double p_frames_per_second) { frames_per_second = p_frames_per_second; }
	void _standin_set_main_loop(MainLoop *p_main_loop) { main_loop = p_main_loop; }
	void _standin_set_in_physics_frame(bool p_in_physics) { in_physics_frame = p_in_physics; }
	void _standin_count_process_frame() { ++process_frames; }
	void _standin_count_physics_frame() { ++physics_frames; }
	// Counters, FPS, tick rate and editor hint back to their defaults.
	void _standin_reset();

	double frames_per_second = 60.0;
	uint64_t process_frames = 0;
	uint64_t physics_frames = 0;
	int32_t physics_ticks_per_second = 60;
	MainLoop *main_loop = nullptr;
	bool in_physics_frame = false;
};

} // namespace godot
