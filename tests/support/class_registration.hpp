#pragma once

#include <godot_cpp/core/class_db.hpp>

// The classes a fixture needs, registered with the engine once per test process: ClassDB keeps
// them across the engine's restarts, and registering a class twice is an engine error.
namespace test_support {

template <typename Class> void register_class_once() {
    if (!godot::ClassDB::class_exists(Class::get_class_static())) {
        godot::ClassDB::register_class<Class>();
    }
}

// Runtime classes do nothing of their own inside the editor, as the library registers its global
// service nodes.
template <typename Class> void register_runtime_class_once() {
    if (!godot::ClassDB::class_exists(Class::get_class_static())) {
        godot::ClassDB::register_runtime_class<Class>();
    }
}

template <typename... Classes> void register_classes() {
    (register_class_once<Classes>(), ...);
}

template <typename... Classes> void register_runtime_classes() {
    (register_runtime_class_once<Classes>(), ...);
}

} // namespace test_support
