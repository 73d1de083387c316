/*
 * Binds BoxMesh's size setter and getter and exposes them as a Vector3 property named size.
 */
#include <godot_cpp/classes/box_mesh.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void BoxMesh::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &BoxMesh::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &BoxMesh::get_size);
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "size"), "set_size", "get_size");
}

} // namespace godot
