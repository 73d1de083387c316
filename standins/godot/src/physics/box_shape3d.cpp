/*
 * BoxShape3D's size setter refuses a size with any negative component and keeps the old one. An
 * accepted size is stored and reported through _standin_changed().
 */
#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>

namespace godot {

void BoxShape3D::set_size(const Vector3 &p_size) {
	// Zero components are allowed; only negative ones fail.
	ERR_FAIL_COND_MSG(p_size.x < 0 || p_size.y < 0 || p_size.z < 0, "BoxShape3D size cannot be negative.");
	size = p_size;
	_standin_changed();
}

void BoxShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_size", "size"), &BoxShape3D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &BoxShape3D::get_size);
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "size", PROPERTY_HINT_NONE, "suffix:m"), "set_size", "get_size");
}

} // namespace godot
