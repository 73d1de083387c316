/*
 * Keeps the parent collision object's shape list current. Each change of shape, disabled flag,
 * parent or local transform asks the parent to rebuild its parts at once.
 */
#include "collision_object_access.hpp"

#include <godot_cpp/classes/collision_object3d.hpp>
#include <godot_cpp/classes/collision_shape3d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

CollisionShape3D::CollisionShape3D() {
	// Local transform notifications are needed because moving the child changes the transform
	// stored in the parent's parts.
	set_notify_local_transform(true);
}

void CollisionShape3D::set_shape(const Ref<Shape3D> &p_shape) {
	shape = p_shape;
	update_parent();
}

void CollisionShape3D::set_disabled(bool p_disabled) {
	disabled = p_disabled;
	update_parent();
}

// The parent also looks for changes before each step; this makes them count at once.
void CollisionShape3D::update_parent() const {
	// If the parent is not a collision object, nothing happens.
	if (auto *owner_object = Object::cast_to<CollisionObject3D>(get_parent())) {
		standin::CollisionObjectAccess::update_shapes(owner_object);
	}
}

void CollisionShape3D::_standin_notification(int p_what) {
	Node3D::_standin_notification(p_what);
	// PARENTED covers a shape that was just attached, whose new parent has not listed it yet.
	if (p_what == NOTIFICATION_PARENTED || p_what == NOTIFICATION_LOCAL_TRANSFORM_CHANGED) {
		update_parent();
	}
}

void CollisionShape3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shape", "shape"), &CollisionShape3D::set_shape);
	ClassDB::bind_method(D_METHOD("get_shape"), &CollisionShape3D::get_shape);
	ClassDB::bind_method(D_METHOD("set_disabled", "enable"), &CollisionShape3D::set_disabled);
	ClassDB::bind_method(D_METHOD("is_disabled"), &CollisionShape3D::is_disabled);
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "shape", PROPERTY_HINT_RESOURCE_TYPE, "Shape3D"), "set_shape", "get_shape");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "disabled"), "set_disabled", "is_disabled");
}

} // namespace godot
