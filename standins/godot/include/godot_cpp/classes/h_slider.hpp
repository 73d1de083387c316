/*
 * A Slider that differs only in the false flag its constructor passes to the base.
 */
#pragma once

#include <godot_cpp/classes/slider.hpp>

namespace godot {

class HSlider : public Slider {
	GDSTANDIN_ENGINE_CLASS(HSlider, Slider)

public:
	HSlider() :
			Slider(false) {}

protected:
	static void _bind_methods() {}
};

} // namespace godot
