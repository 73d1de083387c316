#pragma once

#include <godot_cpp/classes/node2d.hpp>

namespace godot {

class Viewport;

// A 2D physics object. The stand-in simulates no 2D physics: its shapes serve input picking only.
class CollisionObject2D : public Node2D {
	GDSTANDIN_ENGINE_CLASS(CollisionObject2D, Node2D)

public:
	CollisionObject2D() = default;

	// Called with "input_event" for a picked pointer event.
	virtual void _input_event(Viewport *p_viewport, const Ref<InputEvent> &p_event, int32_t p_shape_idx) {
		(void)p_viewport;
		(void)p_event;
		(void)p_shape_idx;
	}

	void set_pickable(bool p_pickable) { pickable = p_pickable; }
	bool is_pickable() const { return pickable; }
	void set_collision_layer(uint32_t p_layer) { collision_layer = p_layer; }
	uint32_t get_collision_layer() const { return collision_layer; }
	void set_collision_mask(uint32_t p_mask) { collision_mask = p_mask; }
	uint32_t get_collision_mask() const { return collision_mask; }

	// Stand-in hooks: emits "input_event" and calls _input_event.
	void _standin_input_event(Viewport *p_viewport, const Ref<InputEvent> &p_event, int32_t p_shape_idx);

protected:
	static void _bind_methods();

private:
	void set_collision_layer_value_int(int64_t p_layer) { collision_layer = static_cast<uint32_t>(p_layer); }
	int64_t get_collision_layer_value_int() const { return collision_layer; }
	void set_collision_mask_value_int(int64_t p_mask) { collision_mask = static_cast<uint32_t>(p_mask); }
	int64_t get_collision_mask_value_int() const { return collision_mask; }

	uint32_t collision_layer = 1;
	uint32_t collision_mask = 1;
	bool pickable = true;
};

} // namespace godot
