#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/quaternion.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <cstdint>
#include <vector>

namespace godot {

namespace standin {
struct Node3DAccess;
} // namespace standin

// A node with a place in 3D space. The local transform is kept either as a matrix or as
// Euler angles plus scale, whichever was set last, so values read back are the engine's.
// The global transform goes through the nearest ancestors that are Node3Ds; a parent of
// another kind ends the chain, and outside the tree there is none (an engine error).
//
// Notifications, all sent at once (the engine queues NOTIFICATION_TRANSFORM_CHANGED until its
// next flush; here nothing is deferred or merged):
// - NOTIFICATION_TRANSFORM_CHANGED, to nodes with set_notify_transform(true) inside the tree,
//   whenever their global transform may have changed: a change of their own local transform or
//   of any Node3D ancestor's in an unbroken chain (a top-level node ends it), once per change, the deepest nodes first and
//   the changed node last. Also once when such a node enters the tree, after
//   NOTIFICATION_ENTER_WORLD.
// - NOTIFICATION_LOCAL_TRANSFORM_CHANGED, with set_notify_local_transform(true), after a change
//   of the node's own local transform, inside the tree or not.
// - NOTIFICATION_ENTER_WORLD on entering the tree, from Node3D's reaction to
//   NOTIFICATION_ENTER_TREE (so before _enter_tree and before the extension's own ENTER_TREE),
//   and NOTIFICATION_EXIT_WORLD (reversed) from its reaction to NOTIFICATION_EXIT_TREE (so after
//   _exit_tree and the extension's EXIT_TREE), as in the engine.
// - NOTIFICATION_VISIBILITY_CHANGED and "visibility_changed" inside the tree, to the node whose
//   visibility flips and its visible Node3D descendants.
// Every one reaches the engine classes' _standin_notification and the extension's _notification.
class Node3D : public Node {
	GDSTANDIN_ENGINE_CLASS(Node3D, Node)

public:
	static constexpr int NOTIFICATION_TRANSFORM_CHANGED = 2000;
	static constexpr int NOTIFICATION_ENTER_WORLD = 41;
	static constexpr int NOTIFICATION_EXIT_WORLD = 42;
	static constexpr int NOTIFICATION_VISIBILITY_CHANGED = 43;
	static constexpr int NOTIFICATION_LOCAL_TRANSFORM_CHANGED = 44;

	Node3D() = default;

	// Local transform, relative to the parent.
	void set_transform(const Transform3D &p_transform);
	Transform3D get_transform() const;
	void set_position(const Vector3 &p_position);
	Vector3 get_position() const { return local_transform.origin; }
	// Euler angles in radians, in rotation_order.
	void set_rotation(const Vector3 &p_euler_radians);
	Vector3 get_rotation() const;
	void set_rotation_degrees(const Vector3 &p_euler_degrees);
	Vector3 get_rotation_degrees() const;
	void set_rotation_order(EulerOrder p_order);
	EulerOrder get_rotation_order() const { return rotation_order; }
	void set_scale(const Vector3 &p_scale);
	Vector3 get_scale() const;
	void set_basis(const Basis &p_basis);
	Basis get_basis() const { return get_transform().basis; }
	void set_quaternion(const Quaternion &p_quaternion);
	Quaternion get_quaternion() const { return get_transform().basis.get_rotation_quaternion(); }

	// Global transform. The getters print an engine error outside the tree and answer as for an
	// identity global transform; the setters then set the local transform.
	void set_global_transform(const Transform3D &p_transform);
	Transform3D get_global_transform() const;
	void set_global_position(const Vector3 &p_position);
	Vector3 get_global_position() const { return get_global_transform().origin; }
	// YXZ Euler angles of the global basis, whatever rotation_order says.
	void set_global_rotation(const Vector3 &p_euler_radians);
	Vector3 get_global_rotation() const { return get_global_transform().basis.get_euler(); }
	void set_global_rotation_degrees(const Vector3 &p_euler_degrees);
	Vector3 get_global_rotation_degrees() const;
	void set_global_basis(const Basis &p_basis);
	Basis get_global_basis() const { return get_global_transform().basis; }

	// Rotations about axes of the parent's space, except rotate_object_local (the node's own axes).
	void rotate(const Vector3 &p_axis, real_t p_angle);
	void rotate_object_local(const Vector3 &p_axis, real_t p_angle);
	void rotate_x(real_t p_angle);
	void rotate_y(real_t p_angle);
	void rotate_z(real_t p_angle);
	void global_rotate(const Vector3 &p_axis, real_t p_angle);
	// The offset is taken in the node's own axes (scaled by them), as the engine does.
	void translate(const Vector3 &p_offset);
	void translate_object_local(const Vector3 &p_offset);
	void global_translate(const Vector3 &p_offset);
	void scale_object_local(const Vector3 &p_scale);
	void global_scale(const Vector3 &p_scale);
	void orthonormalize();
	void set_identity();

	// Turns the node's -Z axis (its +Z with p_use_model_front) toward p_target, keeping its
	// position and scale. Only inside the tree.
	void look_at(const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0), bool p_use_model_front = false);
	void look_at_from_position(const Vector3 &p_position, const Vector3 &p_target, const Vector3 &p_up = Vector3(0, 1, 0),
			bool p_use_model_front = false);

	Vector3 to_local(const Vector3 &p_global_point) const;
	Vector3 to_global(const Vector3 &p_local_point) const;

	// The parent when it is a Node3D, inside the tree or not; none for a top-level node.
	Node3D *get_parent_node_3d() const;
	// A top-level node's transform is global: its parent's moves neither move it nor notify it.
	// Switching inside the tree keeps the global transform.
	void set_as_top_level(bool p_enabled);
	bool is_set_as_top_level() const { return top_level; }

	void set_visible(bool p_visible);
	bool is_visible() const { return visible; }
	void show() { set_visible(true); }
	void hide() { set_visible(false); }
	// This node and its Node3D ancestors (up to the first parent of another kind) are visible.
	bool is_visible_in_tree() const;

	void set_notify_transform(bool p_enabled) { notify_transform = p_enabled; }
	bool is_transform_notification_enabled() const { return notify_transform; }
	void set_notify_local_transform(bool p_enabled) { notify_local_transform = p_enabled; }
	bool is_local_transform_notification_enabled() const { return notify_local_transform; }
	// While set, this node's own NOTIFICATION_TRANSFORM_CHANGED is not sent (its descendants'
	// still are): for code that moves a node to match a state it already knows.
	void set_ignore_transform_notification(bool p_ignore) { ignore_transform_notification = p_ignore; }
	// Nothing waits to be sent here, so inside the tree there is nothing to force.
	void force_update_transform();

protected:
	void _standin_notification(int p_what) override;
	static void _bind_methods();

private:
	friend struct standin::Node3DAccess;
	bool _standin_is_inside_world() const { return inside_world; }

	// Which representation of the local transform is stale.
	enum Dirty : uint8_t {
		DIRTY_NONE = 0,
		DIRTY_EULER_ROTATION_AND_SCALE = 1,
		DIRTY_LOCAL_TRANSFORM = 2,
	};

	void update_local_transform() const;
	void update_rotation_and_scale() const;
	void local_transform_changed();
	void collect_transform_listeners(std::vector<ObjectID> &r_listeners);
	bool wants_transform_notification() const { return notify_transform && !ignore_transform_notification; }
	// The Node3D whose global transform this one's is relative to, if any.
	Node3D *global_parent() const { return top_level ? nullptr : parent_3d; }
	void propagate_visibility_changed();

	mutable Transform3D local_transform;
	mutable Vector3 euler_rotation;
	mutable Vector3 local_scale = Vector3(1, 1, 1);
	mutable uint8_t dirty = DIRTY_NONE;
	EulerOrder rotation_order = EULER_ORDER_YXZ;
	Node3D *parent_3d = nullptr; // the parent while both are inside the tree and it is a Node3D
	bool visible = true;
	bool notify_transform = false;
	bool notify_local_transform = false;
	bool ignore_transform_notification = false;
	bool top_level = false;
	bool inside_world = false;
};

} // namespace godot
