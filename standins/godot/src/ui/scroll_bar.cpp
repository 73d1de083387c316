#include <godot_cpp/classes/scroll_bar.hpp>

namespace godot {

namespace {

// The default theme's "scroll" style has content margins of 4 on both sides across the bar, and
// its increment and decrement icons are empty.
constexpr real_t THICKNESS = 4 + 4;
// Its "grabber" style has content margins of 4 on every side.
constexpr real_t GRABBER_MINIMUM_LENGTH = 4 + 4;

} // namespace

Vector2 ScrollBar::get_minimum_size() const {
	return vertical ? Vector2(THICKNESS, GRABBER_MINIMUM_LENGTH) : Vector2(GRABBER_MINIMUM_LENGTH, THICKNESS);
}

void ScrollBar::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_custom_step", "step"), &ScrollBar::set_custom_step);
	ClassDB::bind_method(D_METHOD("get_custom_step"), &ScrollBar::get_custom_step);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "custom_step"), "set_custom_step", "get_custom_step");
	ADD_SIGNAL(MethodInfo("scrolling"));
}

} // namespace godot
