#pragma once

#include <godot_cpp/classes/physics_body3d.hpp>

namespace godot {

// Never moves by physics; code may move it.
class StaticBody3D : public PhysicsBody3D {
	GDSTANDIN_ENGINE_CLASS(StaticBody3D, PhysicsBody3D)

public:
	StaticBody3D();

protected:
	static void _bind_methods() {}
};

} // namespace godot
