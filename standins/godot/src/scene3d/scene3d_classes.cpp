/*
 * Collects the 3D node, material and mesh classes into one registration function and hands it to
 * GODOT_STANDIN_ENGINE_CLASSES. Within each group, every base is listed ahead of the classes
 * derived from it.
 */
#include <godot_cpp/classes/array_mesh.hpp>
#include <godot_cpp/classes/base_material3d.hpp>
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/capsule_mesh.hpp>
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/classes/geometry_instance3d.hpp>
#include <godot_cpp/classes/label3d.hpp>
#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/mesh_instance3d.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/plane_mesh.hpp>
#include <godot_cpp/classes/primitive_mesh.hpp>
#include <godot_cpp/classes/sphere_mesh.hpp>
#include <godot_cpp/classes/standard_material3d.hpp>
#include <godot_cpp/classes/visual_instance3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/engine_classes.hpp>

namespace godot {

namespace {

void register_scene3d_classes() {
	// The node classes go from Node3D down to its derived VisualInstance3D, GeometryInstance3D and
	// MeshInstance3D, followed by Camera3D and Label3D, which build on the same chain.
	ClassDB::register_engine_class<Node3D>();
	ClassDB::register_engine_class<Camera3D>();
	ClassDB::register_engine_class<VisualInstance3D>();
	ClassDB::register_engine_class<GeometryInstance3D>();
	ClassDB::register_engine_class<MeshInstance3D>();
	ClassDB::register_engine_class<Label3D>();

	// Materials and meshes come after the nodes, and Material and Mesh precede their subclasses.
	// QuadMesh is listed last, after PlaneMesh.
	ClassDB::register_engine_class<Material>();
	ClassDB::register_engine_class<BaseMaterial3D>();
	ClassDB::register_engine_class<StandardMaterial3D>();
	ClassDB::register_engine_class<Mesh>();
	ClassDB::register_engine_class<ArrayMesh>();
	ClassDB::register_engine_class<PrimitiveMesh>();
	ClassDB::register_engine_class<BoxMesh>();
	ClassDB::register_engine_class<SphereMesh>();
	ClassDB::register_engine_class<CylinderMesh>();
	ClassDB::register_engine_class<CapsuleMesh>();
	ClassDB::register_engine_class<PlaneMesh>();
	ClassDB::register_engine_class<QuadMesh>();
}

// The function sits in an anonymous namespace, so it is reachable only through this macro hook.
GODOT_STANDIN_ENGINE_CLASSES(register_scene3d_classes);

} // namespace

} // namespace godot
