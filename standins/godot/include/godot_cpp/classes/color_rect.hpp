#pragma once

#include <godot_cpp/classes/control.hpp>

namespace godot {

// A control filled with one colour.
class ColorRect : public Control {
	GDSTANDIN_ENGINE_CLASS(ColorRect, Control)

public:
	ColorRect() = default;

	void set_color(const Color &p_color) { color = p_color; }
	Color get_color() const { return color; }

protected:
	static void _bind_methods();

private:
	Color color = Color(1, 1, 1, 1);
};

} // namespace godot
