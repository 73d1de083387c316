/*
 * Declares PlaneMesh, a primitive mesh kept only as settings: size, center offset and the axis it
 * faces, each stored as given by plain setters with no checks or rebuild. QuadMesh reuses all of
 * it and changes only the defaults.
 */
#pragma once

#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// A flat rectangle facing +Y by default.
class PlaneMesh : public PrimitiveMesh {
	GDSTANDIN_ENGINE_CLASS(PlaneMesh, PrimitiveMesh)

public:
	enum Orientation {
		FACE_X = 0,
		FACE_Y = 1,
		FACE_Z = 2,
	};

	PlaneMesh() = default;

	void set_size(const Vector2 &p_size) { size = p_size; }
	Vector2 get_size() const { return size; }
	void set_center_offset(const Vector3 &p_offset) { center_offset = p_offset; }
	Vector3 get_center_offset() const { return center_offset; }
	void set_orientation(Orientation p_orientation) { orientation = p_orientation; }
	Orientation get_orientation() const { return orientation; }

protected:
	static void _bind_methods();

private:
	Vector2 size = Vector2(2, 2);
	Vector3 center_offset;
	Orientation orientation = FACE_Y;
};

// A 1 x 1 plane facing +Z.
class QuadMesh : public PlaneMesh {
	GDSTANDIN_ENGINE_CLASS(QuadMesh, PlaneMesh)

public:
	// Runs after PlaneMesh's member defaults are in place, so a QuadMesh starts 1 x 1 facing
	// FACE_Z, and its setters can still change both.
	QuadMesh() {
		set_size(Vector2(1, 1));
		set_orientation(FACE_Z);
	}

protected:
	static void _bind_methods() {}
};

} // namespace godot
