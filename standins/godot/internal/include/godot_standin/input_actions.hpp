#pragma once

// Filling the InputMap from a project's [input] section. Main thread only.

#include <godot_standin/project.hpp>

#include <vector>

namespace godot::standin {

// Adds each action with its deadzone and events (the engine's Object(InputEventKey, ...)
// notation). An event that cannot be read is left out with an engine error; an action that exists
// already gets the new events added.
void load_input_actions(const std::vector<InputActionEntry> &p_actions);

} // namespace godot::standin
