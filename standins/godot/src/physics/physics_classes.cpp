#include <godot_cpp/classes/box_shape3d.hpp>
#include <godot_cpp/classes/capsule_shape3d.hpp>
#include <godot_cpp/classes/sphere_shape3d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/standin/engine_classes.hpp>

namespace godot {

namespace {

void register_physics_classes() {
	ClassDB::register_engine_class<Shape3D>();
	ClassDB::register_engine_class<SphereShape3D>();
	ClassDB::register_engine_class<BoxShape3D>();
	ClassDB::register_engine_class<CapsuleShape3D>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_physics_classes);

} // namespace

} // namespace godot
