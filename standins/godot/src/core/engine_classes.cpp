/*
 * Registers Object and RefCounted with ClassDB through a registrar function, which
 * register_engine_classes simply invokes.
 */
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/engine_classes.hpp>

namespace godot::standin {

namespace {

void register_core_classes() {
	ClassDB::register_engine_class<Object>();
	ClassDB::register_engine_class<RefCounted>();
}

} // namespace

bool register_engine_classes(EngineClassRegistrar p_registrar) {
	p_registrar();
	return true;
}

GODOT_STANDIN_ENGINE_CLASSES(register_core_classes);

} // namespace godot::standin
