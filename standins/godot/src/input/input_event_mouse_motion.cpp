/*
 * Makes a copy of a mouse motion event moved into another coordinate space, and registers its
 * relative and velocity vectors, in local and screen form, with ClassDB.
 */
#include <godot_cpp/classes/input_event_mouse_motion.hpp>

namespace godot {

Ref<InputEvent> InputEventMouseMotion::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseMotion> copy;
	copy.instantiate();
	copy_mouse_to(copy.ptr());
	// Position gets the full transform after adding the offset, as for mouse buttons.
	copy->set_position(p_xform.xform(get_position() + p_local_ofs));
	// relative and velocity are differences, so only the basis applies: a translation leaves them
	// unchanged while a scale of 2 doubles them. The screen_ forms are copied untouched.
	copy->relative = p_xform.basis_xform(relative);
	copy->screen_relative = screen_relative;
	copy->velocity = p_xform.basis_xform(velocity);
	copy->screen_velocity = screen_velocity;
	return copy;
}

void InputEventMouseMotion::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_relative", "relative"), &InputEventMouseMotion::set_relative);
	ClassDB::bind_method(D_METHOD("get_relative"), &InputEventMouseMotion::get_relative);
	ClassDB::bind_method(D_METHOD("set_screen_relative", "relative"), &InputEventMouseMotion::set_screen_relative);
	ClassDB::bind_method(D_METHOD("get_screen_relative"), &InputEventMouseMotion::get_screen_relative);
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &InputEventMouseMotion::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &InputEventMouseMotion::get_velocity);
	ClassDB::bind_method(D_METHOD("set_screen_velocity", "velocity"), &InputEventMouseMotion::set_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_screen_velocity"), &InputEventMouseMotion::get_screen_velocity);
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "relative"), "set_relative", "get_relative");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_relative"), "set_screen_relative", "get_screen_relative");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "velocity"), "set_velocity", "get_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_velocity"), "set_screen_velocity", "get_screen_velocity");
}

} // namespace godot
