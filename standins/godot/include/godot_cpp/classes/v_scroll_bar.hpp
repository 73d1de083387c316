/*
 * Declares VScrollBar, a ScrollBar built with the flag true and no methods of its own.
 */
#pragma once

#include <godot_cpp/classes/scroll_bar.hpp>

namespace godot {

class VScrollBar : public ScrollBar {
	GDSTANDIN_ENGINE_CLASS(VScrollBar, ScrollBar)

public:
	VScrollBar() :
			ScrollBar(true) {}

protected:
	static void _bind_methods() {}
};

} // namespace godot
