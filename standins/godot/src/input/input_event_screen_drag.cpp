/*
 * Describes and transforms screen drag events and registers their index, position, relative and
 * velocity fields with ClassDB. The transformed copy takes device and window id through their
 * setters and every other field directly.
 */
#include <godot_cpp/classes/input_event_screen_drag.hpp>

namespace godot {

String InputEventScreenDrag::as_text() const {
	// The text embeds index and both position coordinates, each converted by String::num.
	return "Screen dragged with " + String::num_int64(index) + " touch points at (" + String::num(position.x) + ", " +
			String::num(position.y) + ")";
}

Ref<InputEvent> InputEventScreenDrag::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenDrag> copy;
	// A fresh instance leaves this event untouched.
	copy.instantiate();
	// Device is copied so InputMap's per-device filter treats the copy like the original.
	copy->set_device(get_device());
	copy->set_window_id(get_window_id());
	copy->index = index;
	// Only position takes the translation, after p_local_ofs is added; relative and velocity go
	// through the basis alone, and the screen_ vectors stay as they are.
	copy->position = p_xform.xform(position + p_local_ofs);
	copy->relative = p_xform.basis_xform(relative);
	copy->screen_relative = screen_relative;
	copy->velocity = p_xform.basis_xform(velocity);
	copy->screen_velocity = screen_velocity;
	return copy;
}

void InputEventScreenDrag::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_index", "index"), &InputEventScreenDrag::set_index);
	ClassDB::bind_method(D_METHOD("get_index"), &InputEventScreenDrag::get_index);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &InputEventScreenDrag::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventScreenDrag::get_position);
	ClassDB::bind_method(D_METHOD("set_relative", "relative"), &InputEventScreenDrag::set_relative);
	ClassDB::bind_method(D_METHOD("get_relative"), &InputEventScreenDrag::get_relative);
	ClassDB::bind_method(D_METHOD("set_screen_relative", "relative"), &InputEventScreenDrag::set_screen_relative);
	ClassDB::bind_method(D_METHOD("get_screen_relative"), &InputEventScreenDrag::get_screen_relative);
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &InputEventScreenDrag::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &InputEventScreenDrag::get_velocity);
	ClassDB::bind_method(D_METHOD("set_screen_velocity", "velocity"), &InputEventScreenDrag::set_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_screen_velocity"), &InputEventScreenDrag::get_screen_velocity);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "index"), "set_index", "get_index");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "relative"), "set_relative", "get_relative");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_relative"), "set_screen_relative", "get_screen_relative");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "velocity"), "set_velocity", "get_velocity");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "screen_velocity"), "set_screen_velocity", "get_screen_velocity");
}

} // namespace godot
