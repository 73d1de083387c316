#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/standin/engine_classes.hpp>

namespace godot {

namespace {

void register_scene3d_classes() {
	ClassDB::register_engine_class<Node3D>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_scene3d_classes);

} // namespace

} // namespace godot
