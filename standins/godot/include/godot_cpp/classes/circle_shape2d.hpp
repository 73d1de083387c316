/*
 * A circle centred at the local origin whose point test compares a point's distance from that
 * origin with the radius.
 */
#pragma once

#include <godot_cpp/classes/shape2d.hpp>

namespace godot {

class CircleShape2D : public Shape2D {
	GDSTANDIN_ENGINE_CLASS(CircleShape2D, Shape2D)

public:
	CircleShape2D() = default;

	void set_radius(real_t p_radius) { radius = p_radius; }
	real_t get_radius() const { return radius; }

	// The edge counts as inside: with the default radius 10, (6, 8) has length 10 and passes.
	bool _standin_has_point(const Vector2 &p_point) const override { return p_point.length() <= radius; }

protected:
	static void _bind_methods();

private:
	real_t radius = 10;
};

} // namespace godot
