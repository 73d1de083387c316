#pragma once

// Where the stand-in's engine classes (Object, RefCounted, Node, Timer, ...) get into ClassDB.
// Each layer adds a registrar from a static initializer in its own source file:
//
//   static void register_scene_classes() { ClassDB::register_engine_class<Node>(); ... }
//   GODOT_STANDIN_ENGINE_CLASSES(register_scene_classes);
//
// The registrars run once, in the order added, at the first use of ClassDB (or at
// ensure_engine_classes_registered()). register_engine_class<T>() registers T's parents first,
// so the order between layers does not matter.

namespace godot::standin {

using EngineClassRegistrar = void (*)();

bool add_engine_class_registrar(EngineClassRegistrar p_registrar);
void ensure_engine_classes_registered();

} // namespace godot::standin

#define GODOT_STANDIN_ENGINE_CLASSES_CONCAT2(m_a, m_b) m_a##m_b
#define GODOT_STANDIN_ENGINE_CLASSES_CONCAT(m_a, m_b) GODOT_STANDIN_ENGINE_CLASSES_CONCAT2(m_a, m_b)
#define GODOT_STANDIN_ENGINE_CLASSES(m_registrar)                                                             \
	[[maybe_unused]] static const bool GODOT_STANDIN_ENGINE_CLASSES_CONCAT(engine_classes_added_, __LINE__) = \
			::godot::standin::add_engine_class_registrar(m_registrar)
