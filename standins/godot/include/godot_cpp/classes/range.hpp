#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// A value between a minimum and a maximum, rounded to a step.
class Range : public Control {
	GDSTANDIN_ENGINE_CLASS(Range, Control)

public:
	Range() = default;

	// Rounded to the step from the minimum, then clamped; "value_changed" when it changes.
	void set_value(double p_value);
	double get_value() const { return value; }
	void set_min(double p_min);
	double get_min() const { return min; }
	void set_max(double p_max);
	double get_max() const { return max; }
	void set_step(double p_step) { step = p_step; }
	double get_step() const { return step; }

protected:
	static void _bind_methods();

private:
	double value = 0;
	double min = 0;
	double max = 100;
	double step = 1;
};

} // namespace godot
