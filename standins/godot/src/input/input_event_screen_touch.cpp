/*
 * Describes and transforms screen touch events and registers index, position and the pressed,
 * canceled and double_tap flags with ClassDB.
 */
#include <godot_cpp/classes/input_event_screen_touch.hpp>

namespace godot {

String InputEventScreenTouch::as_text() const {
	// Canceled takes precedence over pressed: a touch with both set reads "Screen canceled at
	// (...)", and one with neither reads "Screen release at (...)".
	const String status = canceled ? "canceled" : (pressed ? "touch" : "release");
	return "Screen " + status + " at (" + String::num(position.x) + ", " + String::num(position.y) + ")";
}

Ref<InputEvent> InputEventScreenTouch::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenTouch> copy;
	// The copy is a new event; only position changes, becoming the transform of position plus
	// p_local_ofs, while index and the three flags carry over.
	copy.instantiate();
	// Copying device keeps InputMap's device filter seeing the same source.
	copy->set_device(get_device());
	copy->set_window_id(get_window_id());
	copy->index = index;
	copy->position = p_xform.xform(position + p_local_ofs);
	copy->pressed = pressed;
	copy->canceled = canceled;
	copy->double_tap = double_tap;
	return copy;
}

void InputEventScreenTouch::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_index", "index"), &InputEventScreenTouch::set_index);
	ClassDB::bind_method(D_METHOD("get_index"), &InputEventScreenTouch::get_index);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &InputEventScreenTouch::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventScreenTouch::get_position);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventScreenTouch::set_pressed);
	ClassDB::bind_method(D_METHOD("set_canceled", "canceled"), &InputEventScreenTouch::set_canceled);
	ClassDB::bind_method(D_METHOD("set_double_tap", "double_tap"), &InputEventScreenTouch::set_double_tap);
	ClassDB::bind_method(D_METHOD("is_double_tap"), &InputEventScreenTouch::is_double_tap);
	ADD_PROPERTY(PropertyInfo(Variant::INT, "index"), "set_index", "get_index");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "canceled"), "set_canceled", "is_canceled");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "pressed"), "set_pressed", "is_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "double_tap"), "set_double_tap", "is_double_tap");
}

} // namespace godot
