#include <godot_cpp/classes/range.hpp>

#include <cmath>

namespace godot {

void Range::set_value(double p_value) {
	if (!std::isfinite(p_value)) {
		return;
	}
	if (step > 0) {
		p_value = std::round((p_value - min) / step) * step + min;
	}
	if (p_value > max) {
		p_value = max;
	}
	if (p_value < min) {
		p_value = min;
	}
	if (value == p_value) {
		return;
	}
	value = p_value;
	emit_signal("value_changed", value);
}

void Range::set_min(double p_min) {
	min = p_min;
	set_value(value);
}

void Range::set_max(double p_max) {
	max = p_max;
	set_value(value);
}

void Range::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_value", "value"), &Range::set_value);
	ClassDB::bind_method(D_METHOD("get_value"), &Range::get_value);
	ClassDB::bind_method(D_METHOD("set_min", "minimum"), &Range::set_min);
	ClassDB::bind_method(D_METHOD("get_min"), &Range::get_min);
	ClassDB::bind_method(D_METHOD("set_max", "maximum"), &Range::set_max);
	ClassDB::bind_method(D_METHOD("get_max"), &Range::get_max);
	ClassDB::bind_method(D_METHOD("set_step", "step"), &Range::set_step);
	ClassDB::bind_method(D_METHOD("get_step"), &Range::get_step);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "min_value"), "set_min", "get_min");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "max_value"), "set_max", "get_max");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "step"), "set_step", "get_step");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "value"), "set_value", "get_value");
	ADD_SIGNAL(MethodInfo("value_changed", PropertyInfo(Variant::FLOAT, "value")));
}

} // namespace godot
