/*
 * Declares StandardMaterial3D, a BaseMaterial3D that adds no members and binds no methods of its
 * own.
 */
#pragma once

#include <godot_cpp/classes/base_material3d.hpp>

namespace godot {

class StandardMaterial3D : public BaseMaterial3D {
	GDSTANDIN_ENGINE_CLASS(StandardMaterial3D, BaseMaterial3D)

public:
	StandardMaterial3D() = default;

protected:
	static void _bind_methods() {}
};

} // namespace godot
