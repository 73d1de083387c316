/*
 * Registers the show_percentage flag as a script-visible property backed by its setter and getter.
 */
#include <godot_cpp/classes/progress_bar.hpp>

namespace godot {

void ProgressBar::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_show_percentage", "visible"), &ProgressBar::set_show_percentage);
	ClassDB::bind_method(D_METHOD("is_percentage_shown"), &ProgressBar::is_percentage_shown);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "show_percentage"), "set_show_percentage", "is_percentage_shown");
}

} // namespace godot
