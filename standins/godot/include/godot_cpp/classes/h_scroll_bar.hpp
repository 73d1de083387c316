/*
 * A ScrollBar that differs only in the false flag its constructor passes to the base.
 */
#pragma once

#include <godot_cpp/classes/scroll_bar.hpp>

namespace godot {

class HScrollBar : public ScrollBar {
	GDSTANDIN_ENGINE_CLASS(HScrollBar, ScrollBar)

public:
	HScrollBar() :
			ScrollBar(false) {}

protected:
	static void _bind_methods() {}
};

} // namespace godot
