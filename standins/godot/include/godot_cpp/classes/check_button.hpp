#pragma once

#include <godot_cpp/classes/button.hpp>

namespace godot {

// A button in toggle mode from the start.
class CheckButton : public Button {
	GDSTANDIN_ENGINE_CLASS(CheckButton, Button)

public:
	CheckButton() { set_toggle_mode(true); }

protected:
	static void _bind_methods() {}
};

} // namespace godot
