/*
 * Registers CylinderMesh's accessors with ClassDB and exposes them as five properties, each routed
 * through the setter and getter bound above it. A property resolves its accessors by name, so
 * renaming a bound method without also updating the matching ADD_PROPERTY strings leaves that
 * property unreachable.
 */
#include <godot_cpp/classes/cylinder_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CylinderMesh::_bind_methods() {
	// The top and bottom radii are bound as separate accessors, so a cone comes from setting one
	// of them to zero and the other to a positive value.
	ClassDB::bind_method(D_METHOD("set_top_radius", "top_radius"), &CylinderMesh::set_top_radius);
	ClassDB::bind_method(D_METHOD("get_top_radius"), &CylinderMesh::get_top_radius);
	ClassDB::bind_method(D_METHOD("set_bottom_radius", "bottom_radius"), &CylinderMesh::set_bottom_radius);
	ClassDB::bind_method(D_METHOD("get_bottom_radius"), &CylinderMesh::get_bottom_radius);
	ClassDB::bind_method(D_METHOD("set_height", "height"), &CylinderMesh::set_height);
	ClassDB::bind_method(D_METHOD("get_height"), &CylinderMesh::get_height);
	ClassDB::bind_method(D_METHOD("set_radial_segments", "radial_segments"), &CylinderMesh::set_radial_segments);
	ClassDB::bind_method(D_METHOD("get_radial_segments"), &CylinderMesh::get_radial_segments);
	ClassDB::bind_method(D_METHOD("set_rings", "rings"), &CylinderMesh::set_rings);
	ClassDB::bind_method(D_METHOD("get_rings"), &CylinderMesh::get_rings);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "top_radius"), "set_top_radius", "get_top_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "bottom_radius"), "set_bottom_radius", "get_bottom_radius");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "height"), "set_height", "get_height");
	// The segment and ring counts are INT properties while the sizes are FLOAT; none of these
	// carries a range hint, so the editor does not limit them.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "radial_segments"), "set_radial_segments", "get_radial_segments");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "rings"), "set_rings", "get_rings");
}

} // namespace godot
