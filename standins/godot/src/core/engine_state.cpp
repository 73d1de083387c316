/*
 * Keeps a process-wide editor-hint flag in an atomic, so any thread can read or change it without
 * a lock.
 */
#include <godot_standin/engine_state.hpp>

#include <atomic>

namespace godot::standin {

namespace {
std::atomic<bool> editor_hint{ false };
}

bool EngineState::is_editor_hint() {
	return editor_hint.load(std::memory_order_relaxed);
}

void EngineState::set_editor_hint(bool p_enabled) {
	editor_hint.store(p_enabled, std::memory_order_relaxed);
}

} // namespace godot::standin
