#pragma once

#include <godot_cpp/classes/resource.hpp>

namespace godot {

// The base of every texture resource.
class Texture : public Resource {
	GDSTANDIN_ENGINE_CLASS(Texture, Resource)

protected:
	static void _bind_methods() {}
};

} // namespace godot
