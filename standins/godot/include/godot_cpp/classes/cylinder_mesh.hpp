/*
 * Stores a cylinder mesh's radii, height, radial segment count and ring count as plain fields with
 * getters and setters; nothing here builds geometry from them.
 */
#pragma once

#include <godot_cpp/classes/primitive_mesh.hpp>

namespace godot {

// A cylinder or cone along the Y axis.
class CylinderMesh : public PrimitiveMesh {
	GDSTANDIN_ENGINE_CLASS(CylinderMesh, PrimitiveMesh)

public:
	CylinderMesh() = default;

	// Every setter stores the value as given, with no clamping or checks, so a negative radius or
	// a segment count of 0 is kept unchanged.
	void set_top_radius(real_t p_top_radius) { top_radius = p_top_radius; }
	real_t get_top_radius() const { return top_radius; }
	void set_bottom_radius(real_t p_bottom_radius) { bottom_radius = p_bottom_radius; }
	real_t get_bottom_radius() const { return bottom_radius; }
	void set_height(real_t p_height) { height = p_height; }
	real_t get_height() const { return height; }
	void set_radial_segments(int32_t p_radial_segments) { radial_segments = p_radial_segments; }
	int32_t get_radial_segments() const { return radial_segments; }
	void set_rings(int32_t p_rings) { rings = p_rings; }
	int32_t get_rings() const { return rings; }

protected:
	static void _bind_methods();

private:
	// With both radii at 0.5 and height 2, an untouched mesh is 1 unit across and 2 units tall.
	real_t top_radius = 0.5f;
	real_t bottom_radius = 0.5f;
	real_t height = 2.0f;
	int32_t radial_segments = 64;
	int32_t rings = 4;
};

} // namespace godot
