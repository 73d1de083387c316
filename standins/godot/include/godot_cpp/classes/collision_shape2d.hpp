/*
 * Holds a 2D shape resource and a disabled flag for the collision object above it; both setters
 * only store the value and tell no other node.
 */
#pragma once

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/shape2d.hpp>

namespace godot {

// Gives its parent collision object a shape.
class CollisionShape2D : public Node2D {
	GDSTANDIN_ENGINE_CLASS(CollisionShape2D, Node2D)

public:
	CollisionShape2D() = default;

	// Ref keeps a shared reference, so later edits to the resource show through get_shape().
	void set_shape(const Ref<Shape2D> &p_shape) { shape = p_shape; }
	Ref<Shape2D> get_shape() const { return shape; }
	void set_disabled(bool p_disabled) { disabled = p_disabled; }
	bool is_disabled() const { return disabled; }

protected:
	static void _bind_methods();

private:
	Ref<Shape2D> shape;
	bool disabled = false;
};

} // namespace godot
