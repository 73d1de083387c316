#pragma once

#include "assets/combat/orbiter.h"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_cpp/core/object.hpp>

namespace test_support {

// Frees the soldier's orbiters, and the weapons they made, at once: before the next physics step,
// so no weapon touches anything. Tests whose enemies and jewels must stay where they are placed
// take the rings off.
inline void take_off_rings(godot::Node *soldier) {
    for (int index = soldier->get_child_count() - 1; index >= 0; --index) {
        if (auto *orbiter = godot::Object::cast_to<Orbiter>(soldier->get_child(index))) {
            soldier->remove_child(orbiter);
            memdelete(orbiter);
        }
    }
}

} // namespace test_support
