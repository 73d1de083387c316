/*
 * Declares SphereMesh, a primitive mesh stored only as its settings: radius, height, radial
 * segments, rings and the hemisphere flag. Each setter stores its value as given, with no clamping
 * or rebuild.
 */
#pragma once

#include <godot_cpp/classes/primitive_mesh.hpp>

namespace godot {

// A sphere (or hemisphere) centred on the origin.
class SphereMesh : public PrimitiveMesh {
	GDSTANDIN_ENGINE_CLASS(SphereMesh, PrimitiveMesh)

public:
	SphereMesh() = default;

	void set_radius(real_t p_radius) { radius = p_radius; }
	real_t get_radius() const { return radius; }
	void set_height(real_t p_height) { height = p_height; }
	real_t get_height() const { return height; }
	void set_radial_segments(int32_t p_radial_segments) { radial_segments = p_radial_segments; }
	int32_t get_radial_segments() const { return radial_segments; }
	void set_rings(int32_t p_rings) { rings = p_rings; }
	int32_t get_rings() const { return rings; }
	void set_is_hemisphere(bool p_is_hemisphere) { is_hemisphere = p_is_hemisphere; }
	bool get_is_hemisphere() const { return is_hemisphere; }

protected:
	static void _bind_methods();

private:
	// The defaults give a full sphere, because the height of 1.0 is twice the radius of 0.5.
	real_t radius = 0.5f;
	real_t height = 1.0f;
	int32_t radial_segments = 64;
	int32_t rings = 32;
	bool is_hemisphere = false;
};

} // namespace godot
