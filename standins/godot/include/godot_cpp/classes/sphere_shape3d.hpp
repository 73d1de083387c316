/*
 * A sphere collision shape with a radius of 0.5 by default; set_radius is defined out of line.
 */
#pragma once

#include <godot_cpp/classes/shape3d.hpp>

namespace godot {

class SphereShape3D : public Shape3D {
	GDSTANDIN_ENGINE_CLASS(SphereShape3D, Shape3D)

public:
	SphereShape3D() = default;

	void set_radius(float p_radius);
	float get_radius() const { return radius; }

protected:
	static void _bind_methods();

private:
	float radius = 0.5f;
};

} // namespace godot
