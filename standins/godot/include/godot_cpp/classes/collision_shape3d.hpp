/*
 * Serves as one shape of a CollisionObject3D parent, which reads this node's shape and places it
 * by this node's transform when it takes its shapes in.
 */
#pragma once

#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shape3d.hpp>

namespace godot {

class CollisionObject3D;

// Gives its parent CollisionObject3D a shape, placed by this node's transform.
class CollisionShape3D : public Node3D {
	GDSTANDIN_ENGINE_CLASS(CollisionShape3D, Node3D)

public:
	CollisionShape3D();

	void set_shape(const Ref<Shape3D> &p_shape);
	Ref<Shape3D> get_shape() const { return shape; }
	void set_disabled(bool p_disabled);
	bool is_disabled() const { return disabled; }

protected:
	static void _bind_methods();
	void _standin_notification(int p_what) override;

private:
	// Const, so it can read this node's shape and flag but not change them.
	void update_parent() const;

	Ref<Shape3D> shape;
	bool disabled = false;
};

} // namespace godot
