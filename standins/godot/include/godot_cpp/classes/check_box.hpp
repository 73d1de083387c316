#pragma once

#include <godot_cpp/classes/button.hpp>

namespace godot {

// A button in toggle mode from the start.
class CheckBox : public Button {
	GDSTANDIN_ENGINE_CLASS(CheckBox, Button)

public:
	CheckBox() { set_toggle_mode(true); }

protected:
	static void _bind_methods() {}
};

} // namespace godot
