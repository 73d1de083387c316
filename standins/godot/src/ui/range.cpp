/*
 * Holds a numeric value between min and max, with optional step snapping, rounding, a page size
 * that lowers the upper limit, and flags that lift either bound. Each value write goes through
 * store_value, which normalizes the value and reports whether it changed. set_value emits
 * value_changed only on a change, and the bound and page setters re-store the value before
 * emitting changed. Ratios map the value to 0..1, linearly or, with exp_ratio on a non-negative
 * range, on a log2 scale.
 */
#include <godot_cpp/classes/range.hpp>

#include <algorithm>
#include <cmath>

namespace godot {

bool Range::store_value(double p_value) {
	if (!std::isfinite(p_value)) {
		return false;
	}
	if (step > 0) {
		// Snaps relative to min: min 1, step 2 and value 4.2 give round(1.6) = 2, so 5.
		p_value = std::round((p_value - min) / step) * step + min;
	}
	if (rounded) {
		p_value = std::round(p_value);
	}
	// The upper limit is max minus page, so max 100 with page 20 stops the value at 80; page is
	// kept within max - min, so this limit never falls below min.
	if (!allow_greater && p_value > max - page) {
		p_value = max - page;
	}
	if (!allow_lesser && p_value < min) {
		p_value = min;
	}
	// Returns false when nothing changed, so no signal fires for a repeated or fully clamped
	// write.
	if (value == p_value) {
		return false;
	}
	value = p_value;
	return true;
}

void Range::set_value(double p_value) {
	// Outside the tree the value still changes, but no signal fires.
	if (store_value(p_value) && is_inside_tree()) {
		emit_signal("value_changed", value);
	}
}

void Range::set_value_no_signal(double p_value) {
	store_value(p_value);
}

void Range::emit_changed() {
	if (is_inside_tree()) {
		emit_signal("changed");
	}
}

void Range::set_min(double p_min) {
	if (min == p_min) {
		return;
	}
	min = p_min;
	// Raising min above max drags max along, then page and value are re-limited to the new span,
	// which may emit value_changed before changed.
	max = std::max(max, min);
	page = std::clamp(page, 0.0, max - min);
	set_value(value);
	emit_changed();
}

void Range::set_max(double p_max) {
	const double validated = std::max(p_max, min);
	if (max == validated) {
		return;
	}
	max = validated;
	page = std::clamp(page, 0.0, max - min);
	set_value(value);
	emit_changed();
}

void Range::set_step(double p_step) {
	if (step == p_step) {
		return;
	}
	// Changing step does not re-snap the current value; the next write does.
	step = p_step;
	emit_changed();
}

void Range::set_page(double p_page) {
	// Page is limited to the span, for example 0..50 for min 0 and max 50.
	const double validated = std::clamp(p_page, 0.0, max - min);
	if (page == validated) {
		return;
	}
	page = validated;
	set_value(value);
	emit_changed();
}

void Range::set_as_ratio(double p_ratio) {
	double target;
	if (exp_ratio && min >= 0) {
		// A min of 0 is treated as exponent 0, that is as 1: min 1, max 16 and ratio 0.5 give 2^(0
		// + 4 * 0.5) = 4.
		const double exp_min = min == 0 ? 0.0 : std::log2(min);
		const double exp_max = std::log2(max);
		target = std::pow(2.0, exp_min + (exp_max - exp_min) * p_ratio);
	} else {
		const double span = (max - min) * p_ratio;
		// The linear case snaps the offset to step: min 0, max 100, step 10 and ratio 0.37 give
		// 37, rounded to 40.
		target = step > 0 ? std::round(span / step) * step + min : span + min;
	}
	set_value(std::clamp(target, min, max));
}

double Range::get_as_ratio() const {
	// A range narrower than 1e-5 reports full, avoiding a division by almost zero.
	if (std::abs(max - min) < 1e-5) {
		return 1.0;
	}
	const double clamped = std::clamp(value, min, max);
	if (exp_ratio && min >= 0) {
		const double exp_min = min == 0 ? 0.0 : std::log2(min);
		const double exp_max = std::log2(max);
		// Inverse of the exponential mapping: a value of 4 in 1..16 gives (2 - 0) / (4 - 0) = 0.5.
		return std::clamp((std::log2(clamped) - exp_min) / (exp_max - exp_min), 0.0, 1.0);
	}
	return std::clamp((clamped - min) / (max - min), 0.0, 1.0);
}

void Range::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "value"), &Range::set_value);
	ClassDB::bind_method(D_METHOD("set_value_no_signal", "value"), &Range::set_value_no_signal);
	ClassDB::bind_method(D_METHOD("get_value"), &Range::get_value);
	ClassDB::bind_method(D_METHOD("set_min", "minimum"), &Range::set_min);
	ClassDB::bind_method(D_METHOD("get_min"), &Range::get_min);
	ClassDB::bind_method(D_METHOD("set_max", "maximum"), &Range::set_max);
	ClassDB::bind_method(D_METHOD("get_max"), &Range::get_max);
	ClassDB::bind_method(D_METHOD("set_step", "step"), &Range::set_step);
	ClassDB::bind_method(D_METHOD("get_step"), &Range::get_step);
	ClassDB::bind_method(D_METHOD("set_page", "pagesize"), &Range::set_page);
	ClassDB::bind_method(D_METHOD("get_page"), &Range::get_page);
	ClassDB::bind_method(D_METHOD("set_as_ratio", "value"), &Range::set_as_ratio);
	ClassDB::bind_method(D_METHOD("get_as_ratio"), &Range::get_as_ratio);
	ClassDB::bind_method(D_METHOD("set_use_rounded_values", "enabled"), &Range::set_use_rounded_values);
	ClassDB::bind_method(D_METHOD("is_using_rounded_values"), &Range::is_using_rounded_values);
	ClassDB::bind_method(D_METHOD("set_exp_ratio", "enabled"), &Range::set_exp_ratio);
	ClassDB::bind_method(D_METHOD("is_ratio_exp"), &Range::is_ratio_exp);
	ClassDB::bind_method(D_METHOD("set_allow_greater", "allow"), &Range::set_allow_greater);
	ClassDB::bind_method(D_METHOD("is_greater_allowed"), &Range::is_greater_allowed);
	ClassDB::bind_method(D_METHOD("set_allow_lesser", "allow"), &Range::set_allow_lesser);
	ClassDB::bind_method(D_METHOD("is_lesser_allowed"), &Range::is_lesser_allowed);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "min_value"), "set_min", "get_min");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "max_value"), "set_max", "get_max");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "step"), "set_step", "get_step");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "page"), "set_page", "get_page");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "value"), "set_value", "get_value");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "exp_edit"), "set_exp_ratio", "is_ratio_exp");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "rounded"), "set_use_rounded_values", "is_using_rounded_values");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "allow_greater"), "set_allow_greater", "is_greater_allowed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "allow_lesser"), "set_allow_lesser", "is_lesser_allowed");
	ADD_SIGNAL(MethodInfo("value_changed", PropertyInfo(Variant::FLOAT, "value")));
	ADD_SIGNAL(MethodInfo("changed"));
}

} // namespace godot
