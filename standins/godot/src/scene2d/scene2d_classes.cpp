/*
 * Registers the 2D physics engine classes with ClassDB through GODOT_STANDIN_ENGINE_CLASSES.
 * Shape2D is listed ahead of both shapes and CollisionObject2D ahead of Area2D.
 */
#include <godot_cpp/classes/area2d.hpp>
#include <godot_cpp/classes/circle_shape2d.hpp>
#include <godot_cpp/classes/collision_shape2d.hpp>
#include <godot_cpp/classes/rectangle_shape2d.hpp>
#include <godot_standin/engine_classes.hpp>

namespace godot {

namespace {

void register_scene2d_classes() {
	ClassDB::register_engine_class<Shape2D>();
	ClassDB::register_engine_class<CircleShape2D>();
	ClassDB::register_engine_class<RectangleShape2D>();
	ClassDB::register_engine_class<CollisionObject2D>();
	ClassDB::register_engine_class<Area2D>();
	ClassDB::register_engine_class<CollisionShape2D>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_scene2d_classes);

} // namespace

} // namespace godot
