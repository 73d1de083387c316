/*
 * Declares VSlider, a Slider built with the flag true and no methods of its own.
 */
#pragma once

#include <godot_cpp/classes/slider.hpp>

namespace godot {

class VSlider : public Slider {
	GDSTANDIN_ENGINE_CLASS(VSlider, Slider)

public:
	VSlider() :
			Slider(true) {}

protected:
	static void _bind_methods() {}
};

} // namespace godot
