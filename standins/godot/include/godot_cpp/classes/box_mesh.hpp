/*
 * Keeps a box mesh's size, which is one unit on each axis by default, and returns it unchanged.
 */
#pragma once

#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

// A box centred on the origin.
class BoxMesh : public PrimitiveMesh {
	GDSTANDIN_ENGINE_CLASS(BoxMesh, PrimitiveMesh)

public:
	BoxMesh() = default;

	void set_size(const Vector3 &p_size) { size = p_size; }
	Vector3 get_size() const { return size; }

protected:
	static void _bind_methods();

private:
	Vector3 size = Vector3(1, 1, 1);
};

} // namespace godot
