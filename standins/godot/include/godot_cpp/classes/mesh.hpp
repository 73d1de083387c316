#pragma once

#include <godot_cpp/classes/resource.hpp>

namespace godot {

// Geometry for a MeshInstance3D. No surfaces are kept: meshes here only hold their settings.
class Mesh : public Resource {
	GDSTANDIN_ENGINE_CLASS(Mesh, Resource)

public:
	Mesh() = default;

protected:
	static void _bind_methods() {}
};

} // namespace godot
