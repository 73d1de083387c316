#pragma once

namespace godot::standin {

// Process-wide engine flags that live below the Engine singleton (which forwards to them).
class EngineState {
public:
	static bool is_editor_hint();
	static void set_editor_hint(bool p_enabled);
};

} // namespace godot::standin
