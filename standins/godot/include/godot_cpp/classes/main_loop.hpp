#pragma once

#include <godot_cpp/classes/object.hpp>

namespace godot {

// What the engine's main loop drives; the scene tree is the only kind here.
class MainLoop : public Object {
	GDSTANDIN_ENGINE_CLASS(MainLoop, Object)

public:
	MainLoop() = default;

protected:
	static void _bind_methods() {}
};

} // namespace godot
