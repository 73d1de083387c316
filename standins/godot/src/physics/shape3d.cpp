/*
 * Registers Shape3D's margin accessors with ClassDB and exposes them as a float property hinted to
 * the range 0.001 to 10 metres.
 */
#include <godot_cpp/classes/shape3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void Shape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_margin", "margin"), &Shape3D::set_margin);
	ClassDB::bind_method(D_METHOD("get_margin"), &Shape3D::get_margin);
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "margin", PROPERTY_HINT_RANGE, "0.001,10,0.001,suffix:m"), "set_margin", "get_margin");
}

} // namespace godot
