/*
 * Keeps a mesh reference and a skeleton path for a 3D instance. set_mesh shares the given Ref, so
 * the Mesh is shared rather than copied.
 */
#pragma once

#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/node_path.hpp>

namespace godot {

// Places a mesh in the world. The mesh is only held.
class MeshInstance3D : public GeometryInstance3D {
	GDSTANDIN_ENGINE_CLASS(MeshInstance3D, GeometryInstance3D)

public:
	MeshInstance3D() = default;

	void set_mesh(const Ref<Mesh> &p_mesh) { mesh = p_mesh; }
	Ref<Mesh> get_mesh() const { return mesh; }
	void set_skeleton_path(const NodePath &p_path) { skeleton_path = p_path; }
	NodePath get_skeleton_path() const { return skeleton_path; }

protected:
	static void _bind_methods();

private:
	Ref<Mesh> mesh;
	// Defaults to the parent node, relative to this one.
	NodePath skeleton_path = NodePath("..");
};

} // namespace godot
