/*
 * Delivers picked input to a 2D collision object and binds its pickable, layer and mask accessors
 * together with its input and mouse signals. The picking pass calls _standin_input_event, which
 * emits input_event first and then calls the virtual _input_event with the same viewport, event
 * and shape index.
 */
#include <godot_cpp/classes/collision_object2d.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/core/object.hpp>

namespace godot {

void CollisionObject2D::_standin_input_event(Viewport *p_viewport, const Ref<InputEvent> &p_event, int32_t p_shape_idx) {
	const ObjectID self(get_instance_id());
	emit_signal("input_event", p_viewport, p_event, p_shape_idx);
	// A signal handler may free this object, so _input_event runs only if the id still resolves to
	// it.
	if (ObjectDB::get_instance(self) == this) {
		_input_event(p_viewport, p_event, p_shape_idx);
	}
}

void CollisionObject2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_pickable", "enabled"), &CollisionObject2D::set_pickable);
	ClassDB::bind_method(D_METHOD("is_pickable"), &CollisionObject2D::is_pickable);
	// The script-facing layer and mask accessors are bound to the _value_int variants.
	ClassDB::bind_method(D_METHOD("set_collision_layer", "layer"), &CollisionObject2D::set_collision_layer_value_int);
	ClassDB::bind_method(D_METHOD("get_collision_layer"), &CollisionObject2D::get_collision_layer_value_int);
	ClassDB::bind_method(D_METHOD("set_collision_mask", "mask"), &CollisionObject2D::set_collision_mask_value_int);
	ClassDB::bind_method(D_METHOD("get_collision_mask"), &CollisionObject2D::get_collision_mask_value_int);
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "input_pickable"), "set_pickable", "is_pickable");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_layer"), "set_collision_layer", "get_collision_layer");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "collision_mask"), "set_collision_mask", "get_collision_mask");
	ADD_SIGNAL(MethodInfo("input_event", PropertyInfo(Variant::OBJECT, "viewport"), PropertyInfo(Variant::OBJECT, "event"),
			PropertyInfo(Variant::INT, "shape_idx")));
	ADD_SIGNAL(MethodInfo("mouse_entered"));
	ADD_SIGNAL(MethodInfo("mouse_exited"));
}

} // namespace godot
