/*
 * Keeps a 2D node's position, rotation in radians and scale as separate fields and rebuilds a
 * Transform2D from them on demand, with skew zero. The global setters work in parent space: each
 * inverts the parent CanvasItem's global transform and applies it to the requested global value
 * before storing the local result. Without a parent item they use the local setter directly. Scale
 * writes go through set_scale, so no axis is stored at or near zero.
 */
#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/core/math.hpp>

#include <numbers>

namespace godot {

void Node2D::set_rotation_degrees(real_t p_degrees) {
	// Degrees to radians: 90 becomes 90 * pi / 180, about 1.5708.
	set_rotation(p_degrees * real_t(std::numbers::pi / 180.0));
}

real_t Node2D::get_rotation_degrees() const {
	return rotation * real_t(180.0 / std::numbers::pi);
}

void Node2D::set_scale(const Vector2 &p_scale) {
	scale = p_scale;
	// An axis at or near zero becomes CMP_EPSILON, so this transform stays invertible when a
	// child's global setter calls affine_inverse on it.
	if (Math::is_zero_approx(scale.x)) {
		scale.x = real_t(CMP_EPSILON);
	}
	if (Math::is_zero_approx(scale.y)) {
		scale.y = real_t(CMP_EPSILON);
	}
}

Transform2D Node2D::get_transform() const {
	return Transform2D(rotation, scale, 0, position);
}

void Node2D::set_transform(const Transform2D &p_transform) {
	position = p_transform.get_origin();
	// Any skew in the given transform is dropped, because get_transform rebuilds with skew zero.
	rotation = p_transform.get_rotation();
	set_scale(p_transform.get_scale());
}

void Node2D::set_global_position(const Vector2 &p_position) {
	const CanvasItem *parent_item = get_parent_item();
	// Example: a parent whose global transform is only a translation by (100, 0) turns a global
	// position of (150, 20) into a local position of (50, 20).
	set_position(parent_item != nullptr ? parent_item->get_global_transform().affine_inverse().xform(p_position) : p_position);
}

void Node2D::set_global_rotation(real_t p_radians) {
	const CanvasItem *parent_item = get_parent_item();
	if (parent_item == nullptr) {
		set_rotation(p_radians);
		return;
	}
	const Transform2D parent_global = parent_item->get_global_transform();
	// Builds this node's current global transform, replaces only its rotation, then maps it back
	// into parent space and keeps the local rotation, so a rotated or scaled parent is accounted
	// for.
	Transform2D global = parent_global * get_transform();
	global.set_rotation(p_radians);
	set_rotation((parent_global.affine_inverse() * global).get_rotation());
}

void Node2D::set_global_scale(const Vector2 &p_scale) {
	const CanvasItem *parent_item = get_parent_item();
	if (parent_item == nullptr) {
		set_scale(p_scale);
		return;
	}
	const Transform2D parent_global = parent_item->get_global_transform();
	Transform2D global = parent_global * get_transform();
	// Keeps the current global rotation and replaces only the global scale before converting back
	// to a local scale.
	global.set_rotation_and_scale(global.get_rotation(), p_scale);
	set_scale((parent_global.affine_inverse() * global).get_scale());
}

void Node2D::set_global_transform(const Transform2D &p_transform) {
	const CanvasItem *parent_item = get_parent_item();
	set_transform(parent_item != nullptr ? parent_item->get_global_transform().affine_inverse() * p_transform : p_transform);
}

void Node2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_position", "position"), &Node2D::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &Node2D::get_position);
	ClassDB::bind_method(D_METHOD("set_rotation", "radians"), &Node2D::set_rotation);
	ClassDB::bind_method(D_METHOD("get_rotation"), &Node2D::get_rotation);
	ClassDB::bind_method(D_METHOD("set_rotation_degrees", "degrees"), &Node2D::set_rotation_degrees);
	ClassDB::bind_method(D_METHOD("get_rotation_degrees"), &Node2D::get_rotation_degrees);
	ClassDB::bind_method(D_METHOD("set_scale", "scale"), &Node2D::set_scale);
	ClassDB::bind_method(D_METHOD("get_scale"), &Node2D::get_scale);
	ClassDB::bind_method(D_METHOD("set_global_position", "position"), &Node2D::set_global_position);
	ClassDB::bind_method(D_METHOD("get_global_position"), &Node2D::get_global_position);
	ClassDB::bind_method(D_METHOD("set_global_rotation", "radians"), &Node2D::set_global_rotation);
	ClassDB::bind_method(D_METHOD("get_global_rotation"), &Node2D::get_global_rotation);
	ClassDB::bind_method(D_METHOD("set_global_scale", "scale"), &Node2D::set_global_scale);
	ClassDB::bind_method(D_METHOD("get_global_scale"), &Node2D::get_global_scale);
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "position"), "set_position", "get_position");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rotation"), "set_rotation", "get_rotation");
	// Degrees are an editor-facing view of the same rotation field, so they are not stored
	// separately.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rotation_degrees", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR),
			"set_rotation_degrees", "get_rotation_degrees");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "scale"), "set_scale", "get_scale");
	// With no usage flags, global position is reachable by name from scripts but is neither shown
	// in the editor nor saved.
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "global_position", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
			"set_global_position", "get_global_position");
}

} // namespace godot
