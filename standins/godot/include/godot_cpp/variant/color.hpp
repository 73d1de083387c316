/*
 * Stores an RGBA color as four floats with alpha defaulting to 1, so Color(1, 0, 0) is opaque red;
 * equality compares each component exactly.
 */
#pragma once

#include <godot_cpp/core/defs.hpp>

namespace godot {

// Components are stored as given: no clamping to [0, 1].
struct Color {
	float r = 0;
	float g = 0;
	float b = 0;
	float a = 1;

	constexpr Color() = default;
	constexpr Color(float p_r, float p_g, float p_b, float p_a = 1.0f) :
			r(p_r), g(p_g), b(p_b), a(p_a) {}
	// Keeps p_color's RGB and replaces only its alpha.
	constexpr Color(const Color &p_color, float p_alpha) :
			r(p_color.r), g(p_color.g), b(p_color.b), a(p_alpha) {}
	constexpr Color(const Color &) = default;
	constexpr Color &operator=(const Color &) = default;

	constexpr bool operator==(const Color &p_other) const = default;
};

} // namespace godot
