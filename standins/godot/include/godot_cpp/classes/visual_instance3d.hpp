#pragma once

#include <godot_cpp/classes/node3d.hpp>

#include <cstdint>

namespace godot {

// A 3D node that the renderer would draw. Here it keeps its render layers only.
class VisualInstance3D : public Node3D {
	GDSTANDIN_ENGINE_CLASS(VisualInstance3D, Node3D)

public:
	VisualInstance3D() = default;

	void set_layer_mask(uint32_t p_mask) { layers = p_mask; }
	uint32_t get_layer_mask() const { return layers; }

protected:
	static void _bind_methods();

private:
	uint32_t layers = 1;
};

} // namespace godot
