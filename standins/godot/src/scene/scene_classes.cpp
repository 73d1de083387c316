/*
 * Registers the scene engine classes Engine, Node, Viewport, Window, Timer and SceneTree with
 * ClassDB through GODOT_STANDIN_ENGINE_CLASSES. Each base is listed ahead of the classes derived
 * from it: Node, then Viewport, then Window.
 */
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_standin/engine_classes.hpp>

namespace godot {

namespace {

void register_scene_classes() {
	ClassDB::register_engine_class<Engine>();
	ClassDB::register_engine_class<Node>();
	ClassDB::register_engine_class<Viewport>();
	ClassDB::register_engine_class<Window>();
	ClassDB::register_engine_class<Timer>();
	ClassDB::register_engine_class<SceneTree>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_scene_classes);

} // namespace

} // namespace godot
