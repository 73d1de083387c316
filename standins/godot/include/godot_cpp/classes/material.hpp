#pragma once

#include <godot_cpp/classes/resource.hpp>

namespace godot {

// How a surface is drawn. Nothing is drawn here; the class exists for scenes and casts.
class Material : public Resource {
	GDSTANDIN_ENGINE_CLASS(Material, Resource)

public:
	Material() = default;

protected:
	static void _bind_methods() {}
};

} // namespace godot
