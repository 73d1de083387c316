#pragma once

#include <godot_cpp/classes/node.hpp>

namespace godot {

// Counts down inside the tree and emits "timeout". Idle timers advance in process frames,
// physics timers in physics ticks.
class Timer : public Node {
	GDSTANDIN_ENGINE_CLASS(Timer, Node)

public:
	enum TimerProcessCallback {
		TIMER_PROCESS_PHYSICS = 0,
		TIMER_PROCESS_IDLE = 1,
	};

	Timer() = default;

	void set_wait_time(double p_time);
	double get_wait_time() const { return wait_time; }
	void set_one_shot(bool p_enabled) { one_shot = p_enabled; }
	bool is_one_shot() const { return one_shot; }
	// Starts the timer when it becomes ready, except in the editor.
	void set_autostart(bool p_enabled) { autostart = p_enabled; }
	bool has_autostart() const { return autostart; }
	void set_paused(bool p_paused);
	bool is_paused() const { return paused; }
	void set_timer_process_callback(TimerProcessCallback p_callback);
	TimerProcessCallback get_timer_process_callback() const { return process_callback; }

	// A positive time becomes the wait time; only inside the tree.
	void start(double p_time_sec = -1);
	void stop();
	bool is_stopped() const { return get_time_left() <= 0; }
	double get_time_left() const { return time_left > 0 ? time_left : 0; }

protected:
	static void _bind_methods();
	void _standin_notification(int p_what) override;

private:
	void set_counting(bool p_counting);
	void advance(double p_delta);

	double wait_time = 1.0;
	double time_left = -1.0;
	TimerProcessCallback process_callback = TIMER_PROCESS_IDLE;
	bool one_shot = false;
	bool autostart = false;
	bool paused = false;
	bool counting = false;
};

} // namespace godot
