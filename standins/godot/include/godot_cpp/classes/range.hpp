#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// A value between a minimum and a maximum less the page, rounded to a step counted from the
// minimum. "value_changed" and "changed" reach only a range inside the tree, as the engine's.
// Ranges are never shared here (no share/unshare).
class Range : public Control {
	GDSTANDIN_ENGINE_CLASS(Range, Control)

public:
	Range() = default;

	// Rounded to the step, then to an integer when rounded, then clamped to [min, max - page]
	// unless greater or lesser values are allowed; "value_changed" when it changes. Not finite:
	// ignored.
	void set_value(double p_value);
	// The same without "value_changed".
	void set_value_no_signal(double p_value);
	double get_value() const { return value; }
	// Each of these, when it changes: the maximum is kept at least the minimum, the page within
	// [0, max - min], the value set again (which may raise "value_changed"), then "changed".
	// The step does not round the value at once.
	void set_min(double p_min);
	double get_min() const { return min; }
	void set_max(double p_max);
	double get_max() const { return max; }
	void set_step(double p_step);
	double get_step() const { return step; }
	void set_page(double p_page);
	double get_page() const { return page; }
	// p_ratio in [0, 1] of the span, in steps, clamped (logarithmic with exp_edit and min >= 0).
	void set_as_ratio(double p_ratio);
	double get_as_ratio() const;
	void set_use_rounded_values(bool p_enable) { rounded = p_enable; }
	bool is_using_rounded_values() const { return rounded; }
	void set_exp_ratio(bool p_enable) { exp_ratio = p_enable; }
	bool is_ratio_exp() const { return exp_ratio; }
	void set_allow_greater(bool p_allow) { allow_greater = p_allow; }
	bool is_greater_allowed() const { return allow_greater; }
	void set_allow_lesser(bool p_allow) { allow_lesser = p_allow; }
	bool is_lesser_allowed() const { return allow_lesser; }

protected:
	static void _bind_methods();

private:
	// True when the stored value changed.
	bool store_value(double p_value);
	void emit_changed();

	double value = 0;
	double min = 0;
	double max = 100;
	double step = 1;
	double page = 0;
	bool rounded = false;
	bool exp_ratio = false;
	bool allow_greater = false;
	bool allow_lesser = false;
};

} // namespace godot
