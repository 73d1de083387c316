/*
 * Declares a 2D rectangle shape for picking: a point hits when it lies within half the size on
 * each axis.
 */
#pragma once

#include <godot_cpp/classes/shape2d.hpp>

namespace godot {

// A rectangle centred on its origin.
class RectangleShape2D : public Shape2D {
	GDSTANDIN_ENGINE_CLASS(RectangleShape2D, Shape2D)

public:
	RectangleShape2D() = default;

	void set_size(const Vector2 &p_size) { size = p_size; }
	Vector2 get_size() const { return size; }

	bool _standin_has_point(const Vector2 &p_point) const override {
		// Edges count: with the default 20 x 20, (10, -10) is inside and (10.1, 0) is not.
		return Math::abs(p_point.x) <= size.x / 2 && Math::abs(p_point.y) <= size.y / 2;
	}

protected:
	static void _bind_methods();

private:
	Vector2 size = Vector2(20, 20);
};

} // namespace godot
