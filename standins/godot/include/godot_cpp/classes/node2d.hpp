#pragma once

#include <godot_cpp/classes/canvas_item.hpp>

namespace godot {

// A 2D node: position, rotation and scale relative to its parent item.
class Node2D : public CanvasItem {
	GDSTANDIN_ENGINE_CLASS(Node2D, CanvasItem)

public:
	Node2D() = default;

	void set_position(const Vector2 &p_position) { position = p_position; }
	Vector2 get_position() const { return position; }
	void set_rotation(real_t p_radians) { rotation = p_radians; }
	real_t get_rotation() const { return rotation; }
	void set_rotation_degrees(real_t p_degrees);
	real_t get_rotation_degrees() const;
	// A component that is zero within CMP_EPSILON is stored as CMP_EPSILON, as the engine does to
	// keep the transform invertible.
	void set_scale(const Vector2 &p_scale);
	Vector2 get_scale() const { return scale; }
	void translate(const Vector2 &p_offset) { position += p_offset; }
	void rotate(real_t p_radians) { rotation += p_radians; }

	void set_global_position(const Vector2 &p_position);
	Vector2 get_global_position() const { return get_global_transform().get_origin(); }
	void set_global_rotation(real_t p_radians);
	real_t get_global_rotation() const { return get_global_transform().get_rotation(); }
	void set_global_scale(const Vector2 &p_scale);
	Vector2 get_global_scale() const { return get_global_transform().get_scale(); }

	void set_transform(const Transform2D &p_transform);
	Transform2D get_transform() const override;
	void set_global_transform(const Transform2D &p_transform);

protected:
	static void _bind_methods();

private:
	Vector2 position;
	real_t rotation = 0;
	Vector2 scale = Vector2(1, 1);
};

} // namespace godot
