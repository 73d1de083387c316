/*
 * A Godot node with no behaviour of its own: _ready switches off per-frame, physics and input
 * processing, so the engine never calls the empty handlers.
 */
#include "autoload/game_lifecycle_manager.h"

using namespace godot;

void GameLifeCycleManager::_bind_methods() {}

void GameLifeCycleManager::_ready() {
    set_process(false);
    set_physics_process(false);
    set_process_input(false);
}

void GameLifeCycleManager::_enter_tree() {}

void GameLifeCycleManager::_exit_tree() {}

void GameLifeCycleManager::_process(double) {}

void GameLifeCycleManager::_physics_process(double) {}
