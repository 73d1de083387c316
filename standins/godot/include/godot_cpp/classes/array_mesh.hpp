#pragma once

#include <godot_cpp/classes/mesh.hpp>

namespace godot {

// A mesh built from arrays (imported models). Its surfaces are not kept.
class ArrayMesh : public Mesh {
	GDSTANDIN_ENGINE_CLASS(ArrayMesh, Mesh)

public:
	ArrayMesh() = default;

protected:
	static void _bind_methods() {}
};

} // namespace godot
