/*
 * Declares three global signals, the last carrying an integer player_id, on a node with no
 * behaviour of its own, so distant nodes can emit and connect through one place; _ready turns off
 * all processing, internal included.
 */
#include "autoload/global_signal_carrier.h"

#include <godot_cpp/core/class_db.hpp>

using namespace godot;

void GlobalSignalCarrier::_bind_methods() {
    ADD_SIGNAL(MethodInfo(SIGNAL_ENEMY_DIED));
    ADD_SIGNAL(MethodInfo(SIGNAL_GOLD_COLLECTED));
    ADD_SIGNAL(MethodInfo(SIGNAL_PLAYER_DISCONNECTED, PropertyInfo(Variant::INT, "player_id")));
}

void GlobalSignalCarrier::_ready() {
    set_process(false);
    set_physics_process(false);
    set_process_input(false);
    set_process_internal(false);
}

void GlobalSignalCarrier::_enter_tree() {}

void GlobalSignalCarrier::_exit_tree() {}

void GlobalSignalCarrier::_process(double) {}

void GlobalSignalCarrier::_physics_process(double) {}
