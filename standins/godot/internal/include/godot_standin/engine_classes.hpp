#pragma once

// Where the stand-in's engine classes (Object, RefCounted, Node, Timer, ...) get into ClassDB.
// Each layer registers its classes from a static initializer in its own <layer>_classes.cpp:
//
//   static void register_scene_classes() { ClassDB::register_engine_class<Node>(); ... }
//   GODOT_STANDIN_ENGINE_CLASSES(register_scene_classes);
//
// The registrars run while the engine library loads, before any code of the runner, the tests or
// an extension, so every thread finds the engine classes from the start. The order between
// layers does not matter: register_engine_class<T>() registers T's parents first.

namespace godot::standin {

using EngineClassRegistrar = void (*)();

// Runs the registrar now; the bool lets a static initializer call it.
bool register_engine_classes(EngineClassRegistrar p_registrar);

} // namespace godot::standin

#define GODOT_STANDIN_ENGINE_CLASSES_CONCAT2(m_a, m_b) m_a##m_b
#define GODOT_STANDIN_ENGINE_CLASSES_CONCAT(m_a, m_b) GODOT_STANDIN_ENGINE_CLASSES_CONCAT2(m_a, m_b)
#define GODOT_STANDIN_ENGINE_CLASSES(m_registrar)                                                             \
	[[maybe_unused]] static const bool GODOT_STANDIN_ENGINE_CLASSES_CONCAT(engine_classes_added_, __LINE__) = \
			::godot::standin::register_engine_classes(m_registrar)
