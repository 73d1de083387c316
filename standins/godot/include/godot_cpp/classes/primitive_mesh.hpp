#pragma once

#include <godot_cpp/classes/material.hpp>
#include <godot_cpp/classes/mesh.hpp>
#include <godot_cpp/classes/ref.hpp>

namespace godot {

// A mesh generated from a few settings; the subclasses keep theirs with the engine's defaults.
class PrimitiveMesh : public Mesh {
	GDSTANDIN_ENGINE_CLASS(PrimitiveMesh, Mesh)

public:
	PrimitiveMesh() = default;

	void set_material(const Ref<Material> &p_material) { material = p_material; }
	Ref<Material> get_material() const { return material; }

protected:
	static void _bind_methods();

private:
	Ref<Material> material;
};

} // namespace godot
