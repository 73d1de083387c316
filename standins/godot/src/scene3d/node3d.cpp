/*
 * Keeps a node's local transform in two interchangeable forms, a matrix and Euler angles with
 * scale, and uses dirty bits so each form is rebuilt from the other only when it is read. Setters
 * write one form, mark the other stale and then call local_transform_changed, which notifies
 * listening descendants. Global transforms are never cached: each call multiplies up the parent
 * chain, and the global setters convert back to local before storing. Visibility and tree-entry
 * handling walk children through parent_3d, which is set on tree entry, and re-check object IDs
 * after each callback because a handler may free nodes.
 */
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_cpp/core/object.hpp>

namespace godot {

namespace {

// Works on each component separately; for example (90, 0, 180) becomes (pi/2, 0, pi).
Vector3 degrees_to_radians(const Vector3 &p_degrees) {
	return Vector3(Math::deg_to_rad(p_degrees.x), Math::deg_to_rad(p_degrees.y), Math::deg_to_rad(p_degrees.z));
}

// This is the inverse of degrees_to_radians, used by the degree getters.
Vector3 radians_to_degrees(const Vector3 &p_radians) {
	return Vector3(Math::rad_to_deg(p_radians.x), Math::rad_to_deg(p_radians.y), Math::rad_to_deg(p_radians.z));
}

} // namespace

// Local transform: the matrix and the Euler angles with scale stand in for each other; the one
// set last is authoritative and the other is rebuilt from it when read.

void Node3D::update_local_transform() const {
	// The basis is the rotation times the scale, so the scale acts on a vector before the rotation
	// does. The origin is left as it is, and only the matrix bit is cleared.
	local_transform.basis = Basis::from_euler(euler_rotation, rotation_order) * Basis::from_scale(local_scale);
	dirty &= ~DIRTY_LOCAL_TRANSFORM;
}

void Node3D::update_rotation_and_scale() const {
	// get_euler_normalized removes the scale before it extracts the angles, so a scaled basis
	// still yields pure rotation angles in rotation_order.
	local_scale = local_transform.basis.get_scale();
	euler_rotation = local_transform.basis.get_euler_normalized(rotation_order);
	dirty &= ~DIRTY_EULER_ROTATION_AND_SCALE;
}

void Node3D::set_transform(const Transform3D &p_transform) {
	local_transform = p_transform;
	// The assignment replaces the whole mask instead of OR-ing into it, which also clears
	// DIRTY_LOCAL_TRANSFORM because the given matrix is now the source of truth.
	dirty = DIRTY_EULER_ROTATION_AND_SCALE;
	local_transform_changed();
}

Transform3D Node3D::get_transform() const {
	if ((dirty & DIRTY_LOCAL_TRANSFORM) != 0) {
		update_local_transform();
	}
	return local_transform;
}

void Node3D::set_position(const Vector3 &p_position) {
	// The origin is shared by both forms and neither rebuild touches it, so no dirty bit changes.
	local_transform.origin = p_position;
	local_transform_changed();
}

void Node3D::set_rotation(const Vector3 &p_euler_radians) {
	// Once the matrix is marked dirty, it is rebuilt from euler_rotation and local_scale, so a
	// scale that still lives only in the matrix has to be copied out first or it would be lost.
	if ((dirty & DIRTY_EULER_ROTATION_AND_SCALE) != 0) {
		local_scale = local_transform.basis.get_scale(); // the rotation is replaced anyway
	}
	euler_rotation = p_euler_radians;
	// Assigning instead of OR-ing drops any pending DIRTY_EULER_ROTATION_AND_SCALE, since both
	// angles and scale are now current.
	dirty = DIRTY_LOCAL_TRANSFORM;
	local_transform_changed();
}

Vector3 Node3D::get_rotation() const {
	if ((dirty & DIRTY_EULER_ROTATION_AND_SCALE) != 0) {
		update_rotation_and_scale();
	}
	return euler_rotation;
}

void Node3D::set_rotation_degrees(const Vector3 &p_euler_degrees) {
	set_rotation(degrees_to_radians(p_euler_degrees));
}

Vector3 Node3D::get_rotation_degrees() const {
	// Reads through get_rotation, so stale angles are extracted from the matrix before they are
	// converted.
	return radians_to_degrees(get_rotation());
}

void Node3D::set_rotation_order(EulerOrder p_order) {
	// Returns early when the order is unchanged, so no notification is sent and neither form is
	// rebuilt.
	if (rotation_order == p_order) {
		return;
	}
	// There are six Euler orders, so values outside 0 to 5 are rejected with an error and nothing
	// changes.
	ERR_FAIL_INDEX(static_cast<int32_t>(p_order), 6);
	bool changed = false;
	if ((dirty & DIRTY_EULER_ROTATION_AND_SCALE) != 0) {
		update_rotation_and_scale();
	} else if ((dirty & DIRTY_LOCAL_TRANSFORM) != 0) {
		// The matrix is stale, so the angles are converted instead: they build a basis in the old
		// order, and that basis is decomposed in the new one. The rotation stays the same while
		// the numbers change.
		euler_rotation = Basis::from_euler(euler_rotation, rotation_order).get_euler_normalized(p_order);
		changed = true;
	} else {
		// The angles stay and now mean a rotation in the new order.
		dirty |= DIRTY_LOCAL_TRANSFORM;
		changed = true;
	}
	rotation_order = p_order;
	// Only the branches that alter what the node represents notify listeners.
	if (changed) {
		local_transform_changed();
	}
}

void Node3D::set_scale(const Vector3 &p_scale) {
	// This mirrors set_rotation: the angles are saved from the matrix before the matrix is marked
	// for rebuilding from the new scale.
	if ((dirty & DIRTY_EULER_ROTATION_AND_SCALE) != 0) {
		euler_rotation = local_transform.basis.get_euler_normalized(rotation_order); // the scale is replaced anyway
	}
	local_scale = p_scale;
	dirty = DIRTY_LOCAL_TRANSFORM;
	local_transform_changed();
}

Vector3 Node3D::get_scale() const {
	if ((dirty & DIRTY_EULER_ROTATION_AND_SCALE) != 0) {
		update_rotation_and_scale();
	}
	return local_scale;
}

void Node3D::set_basis(const Basis &p_basis) {
	// Keeps the current origin and goes through set_transform, so the angles and scale become
	// stale.
	set_transform(Transform3D(p_basis, local_transform.origin));
}

void Node3D::set_quaternion(const Quaternion &p_quaternion) {
	// The scale is kept from the current state, whichever form holds it, and only the rotation is
	// replaced.
	if ((dirty & DIRTY_EULER_ROTATION_AND_SCALE) != 0) {
		local_scale = local_transform.basis.get_scale();
	}
	local_transform.basis = Basis(p_quaternion) * Basis::from_scale(local_scale);
	// Both forms are rebuilt now: leaving the scale to be read back from the matrix loses precision.
	euler_rotation = local_transform.basis.get_euler_normalized(rotation_order);
	// Both forms were just written, so no bit remains set.
	dirty = DIRTY_NONE;
	local_transform_changed();
}

// Global transform.

Transform3D Node3D::get_global_transform() const {
	// Outside the tree this reports an error and returns the identity transform. When
	// global_parent() returns null, the local transform is the global one.
	ERR_FAIL_COND_V(!is_inside_tree(), Transform3D());
	const Node3D *above = global_parent();
	if (above == nullptr) {
		return get_transform();
	}
	// Recurses up the chain on every call. For example, a parent at origin (0, 5, 0) and a child
	// with local origin (1, 0, 0) and identity bases give a global origin of (1, 5, 0).
	return above->get_global_transform() * get_transform();
}

void Node3D::set_global_transform(const Transform3D &p_transform) {
	const Node3D *above = global_parent();
	// Takes the parent out of the target. With a parent at (0, 5, 0), a global origin of (1, 5, 0)
	// is stored as a local origin of (1, 0, 0).
	set_transform(above != nullptr ? above->get_global_transform().affine_inverse() * p_transform : p_transform);
}

void Node3D::set_global_position(const Vector3 &p_position) {
	// The current global basis is kept, so only the global origin moves.
	Transform3D transform = get_global_transform();
	transform.origin = p_position;
	set_global_transform(transform);
}

void Node3D::set_global_rotation(const Vector3 &p_euler_radians) {
	Transform3D transform = get_global_transform();
	// The global scale magnitudes are kept, but the angles are read in Basis::from_euler's default
	// order, not in this node's rotation_order.
	transform.basis = Basis::from_euler(p_euler_radians) * Basis::from_scale(transform.basis.get_scale());
	set_global_transform(transform);
}

void Node3D::set_global_rotation_degrees(const Vector3 &p_euler_degrees) {
	set_global_rotation(degrees_to_radians(p_euler_degrees));
}

Vector3 Node3D::get_global_rotation_degrees() const {
	return radians_to_degrees(get_global_rotation());
}

void Node3D::set_global_basis(const Basis &p_basis) {
	// Replaces the whole global basis, including its scale, while keeping the global origin.
	Transform3D transform = get_global_transform();
	transform.basis = p_basis;
	set_global_transform(transform);
}

// Relative moves.

void Node3D::rotate(const Vector3 &p_axis, real_t p_angle) {
	Transform3D transform = get_transform();
	// Basis::rotate applies the rotation on the parent side, so the axis is expressed in the
	// parent's space. rotate_object_local below uses the node's own axes.
	transform.basis.rotate(p_axis, p_angle);
	set_transform(transform);
}

void Node3D::rotate_object_local(const Vector3 &p_axis, real_t p_angle) {
	Transform3D transform = get_transform();
	// rotated_local applies the rotation on the node's side, so the axis is given in the node's
	// own frame.
	transform.basis = transform.basis.rotated_local(p_axis, p_angle);
	set_transform(transform);
}

void Node3D::rotate_x(real_t p_angle) {
	// The three axis helpers all rotate about parent-space axes through rotate.
	rotate(Vector3(1, 0, 0), p_angle);
}

void Node3D::rotate_y(real_t p_angle) {
	rotate(Vector3(0, 1, 0), p_angle);
}

void Node3D::rotate_z(real_t p_angle) {
	rotate(Vector3(0, 0, 1), p_angle);
}

void Node3D::global_rotate(const Vector3 &p_axis, real_t p_angle) {
	// The axis is in global space because the rotation is applied to the global basis.
	Transform3D transform = get_global_transform();
	transform.basis.rotate(p_axis, p_angle);
	set_global_transform(transform);
}

void Node3D::translate(const Vector3 &p_offset) {
	// translated_local moves along the node's own axes by adding basis times offset to the origin.
	// With a basis that scales x by 2, an offset of (1, 0, 0) moves the origin by (2, 0, 0).
	set_transform(get_transform().translated_local(p_offset));
}

void Node3D::translate_object_local(const Vector3 &p_offset) {
	// Right-multiplying by a pure translation gives the same result as translate: the origin moves
	// by basis times offset.
	set_transform(get_transform() * Transform3D(Basis(), p_offset));
}

void Node3D::global_translate(const Vector3 &p_offset) {
	Transform3D transform = get_global_transform();
	// The offset is added directly in global space, whatever the node's rotation or scale.
	transform.origin += p_offset;
	set_global_transform(transform);
}

void Node3D::scale_object_local(const Vector3 &p_scale) {
	Transform3D transform = get_transform();
	// scale_local scales the node's own axes, the basis columns, while global_scale below scales
	// along global axes.
	transform.basis.scale_local(p_scale);
	set_transform(transform);
}

void Node3D::global_scale(const Vector3 &p_scale) {
	Transform3D transform = get_global_transform();
	transform.basis.scale(p_scale);
	set_global_transform(transform);
}

void Node3D::orthonormalize() {
	// Removes scale and skew, so a later get_scale reads (1, 1, 1).
	set_transform(get_transform().orthonormalized());
}

void Node3D::set_identity() {
	// The identity also resets the origin to zero.
	set_transform(Transform3D());
}

void Node3D::look_at(const Vector3 &p_target, const Vector3 &p_up, bool p_use_model_front) {
	// Needs the tree because the current global origin is used as the eye position.
	ERR_FAIL_COND_MSG(!is_inside_tree(), "Node not inside tree. Use look_at_from_position() instead.");
	look_at_from_position(get_global_transform().origin, p_target, p_up, p_use_model_front);
}

// A target straight along p_up is not refused: Basis::looking_at warns and picks a side axis.
void Node3D::look_at_from_position(const Vector3 &p_position, const Vector3 &p_target, const Vector3 &p_up,
		bool p_use_model_front) {
	ERR_FAIL_COND_MSG(p_position.is_equal_approx(p_target), "Node origin and target are in the same position, look_at() failed.");
	ERR_FAIL_COND_MSG(p_up.is_zero_approx(), "The up vector can't be zero, look_at() failed.");
	// looking_at gives a pure rotation, so the node's scale would be lost without the two steps
	// that follow.
	const Basis facing = Basis::looking_at(p_target - p_position, p_up, p_use_model_front);
	// The local scale is read before the transform is overwritten and then written back through
	// set_scale.
	const Vector3 original_scale = get_scale();
	set_global_transform(Transform3D(facing, p_position));
	set_scale(original_scale);
}

Vector3 Node3D::to_local(const Vector3 &p_global_point) const {
	// Uses the inverse of the global transform. With the node at (0, 5, 0) and no rotation, the
	// global point (1, 5, 0) maps to (1, 0, 0).
	return get_global_transform().affine_inverse().xform(p_global_point);
}

Vector3 Node3D::to_global(const Vector3 &p_local_point) const {
	return get_global_transform().xform(p_local_point);
}

Node3D *Node3D::get_parent_node_3d() const {
	// Returns null for a top-level node even when its parent is a Node3D, and also when the parent
	// is not a Node3D.
	return top_level ? nullptr : Object::cast_to<Node3D>(get_parent());
}

void Node3D::set_as_top_level(bool p_enabled) {
	if (top_level == p_enabled) {
		return;
	}
	// Both conversions keep the node's global placement and are computed before top_level flips.
	// Outside the tree, or without a 3D parent, the local transform is kept as it is.
	if (is_inside_tree()) {
		if (p_enabled) {
			// The old global transform becomes the new local one, because there is no parent
			// contribution once the node is top level.
			set_transform(get_global_transform());
		} else if (parent_3d != nullptr) {
			// Re-expresses the current global transform relative to parent_3d, so the node does
			// not jump when it rejoins the hierarchy.
			set_transform(parent_3d->get_global_transform().affine_inverse() * get_global_transform());
		}
	}
	top_level = p_enabled;
}

// Transform notifications.

void Node3D::local_transform_changed() {
	if (is_inside_tree()) {
		// Listeners are collected as IDs before any notification goes out, so handlers that change
		// the tree cannot break the loop.
		std::vector<ObjectID> listeners;
		collect_transform_listeners(listeners);
		for (const ObjectID &id : listeners) {
			// A listener may free or move nodes; those gone from the tree hear nothing more.
			Node3D *listener = Object::cast_to<Node3D>(ObjectDB::get_instance(id));
			if (listener != nullptr && listener->is_inside_tree() && listener->wants_transform_notification()) {
				listener->notification(NOTIFICATION_TRANSFORM_CHANGED);
			}
		}
	}
	// The local notification is sent even outside the tree, and only to this node.
	if (notify_local_transform) {
		notification(NOTIFICATION_LOCAL_TRANSFORM_CHANGED);
	}
}

void Node3D::force_update_transform() {
	// Beyond the tree check there is nothing to flush, because get_transform and
	// get_global_transform compute their results on demand.
	ERR_FAIL_COND(!is_inside_tree());
}

// Deepest first, like the order in which the engine queues them.
void Node3D::collect_transform_listeners(std::vector<ObjectID> &r_listeners) {
	const int32_t count = get_child_count(true);
	for (int32_t i = 0; i < count; ++i) {
		Node3D *child = Object::cast_to<Node3D>(get_child(i, true));
		// Skips children whose parent_3d is not this node, and top-level children, because their
		// global transform does not follow this node. Internal children are included.
		if (child != nullptr && child->parent_3d == this && !child->top_level) {
			child->collect_transform_listeners(r_listeners);
		}
	}
	// Added after its descendants, so this node is notified last.
	if (wants_transform_notification()) {
		r_listeners.emplace_back(get_instance_id());
	}
}

// Visibility.

void Node3D::set_visible(bool p_visible) {
	// Setting the same value again does nothing, so no signal is emitted.
	if (visible == p_visible) {
		return;
	}
	visible = p_visible;
	// Outside the tree the flag is only stored, and no notification or signal is sent.
	if (is_inside_tree()) {
		propagate_visibility_changed();
	}
}

bool Node3D::is_visible_in_tree() const {
	// Walks parent_3d, which is null outside the tree or under a non-3D parent, so the walk then
	// checks only this node's own chain.
	for (const Node3D *node = this; node != nullptr; node = node->parent_3d) {
		if (!node->visible) {
			return false;
		}
	}
	return true;
}

void Node3D::propagate_visibility_changed() {
	const ObjectID self(get_instance_id());
	notification(NOTIFICATION_VISIBILITY_CHANGED);
	emit_signal("visibility_changed");
	// Stops if a handler freed this node during the notification or the signal.
	if (ObjectDB::get_instance(self) != this) {
		return;
	}
	std::vector<ObjectID> child_ids;
	// Child IDs are copied first because a child's handlers may add, remove or free siblings.
	for (int32_t i = 0; i < get_child_count(true); ++i) {
		child_ids.emplace_back(get_child(i, true)->get_instance_id());
	}
	for (const ObjectID &id : child_ids) {
		Node3D *child = Object::cast_to<Node3D>(ObjectDB::get_instance(id));
		// Hidden children are skipped, since their effective visibility does not change and their
		// subtrees stay hidden.
		if (child != nullptr && child->parent_3d == this && child->visible) {
			child->propagate_visibility_changed();
		}
	}
}

void Node3D::_standin_notification(int p_what) {
	Node::_standin_notification(p_what);
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			// parent_3d is cached here and is used by the collection and visibility walks.
			parent_3d = Object::cast_to<Node3D>(get_parent());
			const ObjectID self(get_instance_id());
			notification(NOTIFICATION_ENTER_WORLD);
			// Sends the first transform notification only if the node survived ENTER_WORLD and is
			// still in the tree.
			if (ObjectDB::get_instance(self) == this && is_inside_tree() && wants_transform_notification()) {
				notification(NOTIFICATION_TRANSFORM_CHANGED);
			}
		} break;
		case NOTIFICATION_EXIT_TREE:
			// The true argument sends the notification in reverse class order, and parent_3d is
			// cleared after that, so handlers still see the parent.
			notification(NOTIFICATION_EXIT_WORLD, true);
			parent_3d = nullptr;
			break;
		case NOTIFICATION_ENTER_WORLD:
			inside_world = true;
			break;
		case NOTIFICATION_EXIT_WORLD:
			inside_world = false;
			break;
		default:
			break;
	}
}

void Node3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_transform", "local"), &Node3D::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &Node3D::get_transform);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &Node3D::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &Node3D::get_position);
	ClassDB::bind_method(D_METHOD("set_rotation", "euler_radians"), &Node3D::set_rotation);
	ClassDB::bind_method(D_METHOD("get_rotation"), &Node3D::get_rotation);
	ClassDB::bind_method(D_METHOD("set_rotation_degrees", "euler_degrees"), &Node3D::set_rotation_degrees);
	ClassDB::bind_method(D_METHOD("get_rotation_degrees"), &Node3D::get_rotation_degrees);
	ClassDB::bind_method(D_METHOD("set_rotation_order", "order"), &Node3D::set_rotation_order);
	ClassDB::bind_method(D_METHOD("get_rotation_order"), &Node3D::get_rotation_order);
	ClassDB::bind_method(D_METHOD("set_scale", "scale"), &Node3D::set_scale);
	ClassDB::bind_method(D_METHOD("get_scale"), &Node3D::get_scale);
	ClassDB::bind_method(D_METHOD("set_quaternion", "quaternion"), &Node3D::set_quaternion);
	ClassDB::bind_method(D_METHOD("get_quaternion"), &Node3D::get_quaternion);
	ClassDB::bind_method(D_METHOD("set_basis", "basis"), &Node3D::set_basis);
	ClassDB::bind_method(D_METHOD("get_basis"), &Node3D::get_basis);
	ClassDB::bind_method(D_METHOD("set_global_transform", "global"), &Node3D::set_global_transform);
	ClassDB::bind_method(D_METHOD("get_global_transform"), &Node3D::get_global_transform);
	ClassDB::bind_method(D_METHOD("set_global_position", "position"), &Node3D::set_global_position);
	ClassDB::bind_method(D_METHOD("get_global_position"), &Node3D::get_global_position);
	ClassDB::bind_method(D_METHOD("set_global_basis", "basis"), &Node3D::set_global_basis);
	ClassDB::bind_method(D_METHOD("get_global_basis"), &Node3D::get_global_basis);
	ClassDB::bind_method(D_METHOD("set_global_rotation", "euler_radians"), &Node3D::set_global_rotation);
	ClassDB::bind_method(D_METHOD("get_global_rotation"), &Node3D::get_global_rotation);
	ClassDB::bind_method(D_METHOD("set_global_rotation_degrees", "euler_degrees"), &Node3D::set_global_rotation_degrees);
	ClassDB::bind_method(D_METHOD("get_global_rotation_degrees"), &Node3D::get_global_rotation_degrees);
	ClassDB::bind_method(D_METHOD("get_parent_node_3d"), &Node3D::get_parent_node_3d);
	ClassDB::bind_method(D_METHOD("set_ignore_transform_notification", "enabled"), &Node3D::set_ignore_transform_notification);
	ClassDB::bind_method(D_METHOD("set_as_top_level", "enable"), &Node3D::set_as_top_level);
	ClassDB::bind_method(D_METHOD("is_set_as_top_level"), &Node3D::is_set_as_top_level);
	ClassDB::bind_method(D_METHOD("force_update_transform"), &Node3D::force_update_transform);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &Node3D::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &Node3D::is_visible);
	ClassDB::bind_method(D_METHOD("is_visible_in_tree"), &Node3D::is_visible_in_tree);
	ClassDB::bind_method(D_METHOD("show"), &Node3D::show);
	ClassDB::bind_method(D_METHOD("hide"), &Node3D::hide);
	ClassDB::bind_method(D_METHOD("set_notify_local_transform", "enable"), &Node3D::set_notify_local_transform);
	ClassDB::bind_method(D_METHOD("is_local_transform_notification_enabled"), &Node3D::is_local_transform_notification_enabled);
	ClassDB::bind_method(D_METHOD("set_notify_transform", "enable"), &Node3D::set_notify_transform);
	ClassDB::bind_method(D_METHOD("is_transform_notification_enabled"), &Node3D::is_transform_notification_enabled);
	ClassDB::bind_method(D_METHOD("rotate", "axis", "angle"), &Node3D::rotate);
	ClassDB::bind_method(D_METHOD("global_rotate", "axis", "angle"), &Node3D::global_rotate);
	ClassDB::bind_method(D_METHOD("global_scale", "scale"), &Node3D::global_scale);
	ClassDB::bind_method(D_METHOD("global_translate", "offset"), &Node3D::global_translate);
	ClassDB::bind_method(D_METHOD("rotate_object_local", "axis", "angle"), &Node3D::rotate_object_local);
	ClassDB::bind_method(D_METHOD("scale_object_local", "scale"), &Node3D::scale_object_local);
	ClassDB::bind_method(D_METHOD("translate_object_local", "offset"), &Node3D::translate_object_local);
	ClassDB::bind_method(D_METHOD("rotate_x", "angle"), &Node3D::rotate_x);
	ClassDB::bind_method(D_METHOD("rotate_y", "angle"), &Node3D::rotate_y);
	ClassDB::bind_method(D_METHOD("rotate_z", "angle"), &Node3D::rotate_z);
	ClassDB::bind_method(D_METHOD("translate", "offset"), &Node3D::translate);
	ClassDB::bind_method(D_METHOD("orthonormalize"), &Node3D::orthonormalize);
	ClassDB::bind_method(D_METHOD("set_identity"), &Node3D::set_identity);
	// The up vector defaults to (0, 1, 0) and use_model_front defaults to false.
	ClassDB::bind_method(D_METHOD("look_at", "target", "up", "use_model_front"), &Node3D::look_at, Vector3(0, 1, 0), false);
	ClassDB::bind_method(D_METHOD("look_at_from_position", "position", "target", "up", "use_model_front"),
			&Node3D::look_at_from_position, Vector3(0, 1, 0), false);
	ClassDB::bind_method(D_METHOD("to_local", "global_point"), &Node3D::to_local);
	ClassDB::bind_method(D_METHOD("to_global", "local_point"), &Node3D::to_global);

	// Only transform is stored, and it is hidden in the editor. The global values derive from the
	// parent chain, so they are neither saved nor shown.
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM3D, "transform", PROPERTY_HINT_NONE, "suffix:m", PROPERTY_USAGE_NO_EDITOR),
			"set_transform", "get_transform");
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM3D, "global_transform", PROPERTY_HINT_NONE, "suffix:m", PROPERTY_USAGE_NONE),
			"set_global_transform", "get_global_transform");
	// position, rotation, quaternion, basis and scale are editor-only views, so scenes save only
	// transform.
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "position", PROPERTY_HINT_RANGE, "-99999,99999,or_greater,or_less,hide_slider,suffix:m",
						 PROPERTY_USAGE_EDITOR),
			"set_position", "get_position");
	// Rotation is held in radians and shown in degrees.
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "rotation", PROPERTY_HINT_RANGE, "-360,360,0.1,or_less,or_greater,radians_as_degrees",
						 PROPERTY_USAGE_EDITOR),
			"set_rotation", "get_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "rotation_degrees", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
			"set_rotation_degrees", "get_rotation_degrees");
	ADD_PROPERTY(PropertyInfo(Variant::QUATERNION, "quaternion", PROPERTY_HINT_HIDE_QUATERNION_EDIT, "", PROPERTY_USAGE_EDITOR),
			"set_quaternion", "get_quaternion");
	ADD_PROPERTY(PropertyInfo(Variant::BASIS, "basis", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_basis", "get_basis");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "scale", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_scale", "get_scale");
	// Enum positions 0 to 5 match the six orders accepted by set_rotation_order.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "rotation_order", PROPERTY_HINT_ENUM, "XYZ,XZY,YXZ,YZX,ZXY,ZYX"),
			"set_rotation_order", "get_rotation_order");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "top_level"), "set_as_top_level", "is_set_as_top_level");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "global_position", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
			"set_global_position", "get_global_position");
	ADD_PROPERTY(PropertyInfo(Variant::BASIS, "global_basis", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
			"set_global_basis", "get_global_basis");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "global_rotation", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
			"set_global_rotation", "get_global_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR3, "global_rotation_degrees", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
			"set_global_rotation_degrees", "get_global_rotation_degrees");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");

	// Emitted by propagate_visibility_changed for this node and each visible descendant it
	// reaches.
	ADD_SIGNAL(MethodInfo("visibility_changed"));
}

} // namespace godot
