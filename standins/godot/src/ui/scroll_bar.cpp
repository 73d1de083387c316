#include <godot_cpp/classes/scroll_bar.hpp>

namespace godot {

void ScrollBar::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_custom_step", "step"), &ScrollBar::set_custom_step);
	ClassDB::bind_method(D_METHOD("get_custom_step"), &ScrollBar::get_custom_step);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "custom_step"), "set_custom_step", "get_custom_step");
	ADD_SIGNAL(MethodInfo("scrolling"));
}

} // namespace godot
