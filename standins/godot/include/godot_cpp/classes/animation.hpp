#pragma once

#include <godot_cpp/classes/resource.hpp>

namespace godot {

// An animation's timing: its length, how it loops and its key step. The stand-in keeps no
// tracks: the scenes' track lines are dropped when they load, so playing animates nothing.
class Animation : public Resource {
	GDSTANDIN_ENGINE_CLASS(Animation, Resource)

public:
	enum LoopMode {
		LOOP_NONE = 0,
		LOOP_LINEAR = 1,
		LOOP_PINGPONG = 2,
	};

	// Lengths below this become this, as in the engine.
	static constexpr double MIN_LENGTH = 0.001;

	void set_length(double p_time_sec);
	double get_length() const { return length; }
	void set_loop_mode(LoopMode p_loop_mode) { loop_mode = p_loop_mode; }
	LoopMode get_loop_mode() const { return loop_mode; }
	void set_step(double p_size_sec) { step = p_size_sec; }
	double get_step() const { return step; }

protected:
	static void _bind_methods();

private:
	double length = 1.0;
	LoopMode loop_mode = LOOP_NONE;
	double step = 1.0 / 30.0;
};

} // namespace godot
