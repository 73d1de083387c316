#pragma once

#include <godot_cpp/classes/shape3d.hpp>

namespace godot {

// Upright along the local Y axis; the height includes both caps.
class CapsuleShape3D : public Shape3D {
	GDSTANDIN_ENGINE_CLASS(CapsuleShape3D, Shape3D)

public:
	CapsuleShape3D() = default;

	// A radius above half the height raises the height to twice the radius, as the engine does.
	void set_radius(float p_radius);
	float get_radius() const { return radius; }
	// A height below twice the radius lowers the radius to half the height.
	void set_height(float p_height);
	float get_height() const { return height; }

protected:
	static void _bind_methods();

private:
	float radius = 0.5f;
	float height = 2.0f;
};

} // namespace godot
