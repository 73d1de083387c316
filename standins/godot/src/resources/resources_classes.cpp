/*
 * Registers the resource and texture engine classes, each base class listed before the classes
 * derived from it, by handing register_resources_classes to GODOT_STANDIN_ENGINE_CLASSES.
 */
#include <godot_cpp/classes/compressed_texture2d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/engine_classes.hpp>

namespace godot {

namespace {

void register_resources_classes() {
	ClassDB::register_engine_class<Resource>();
	ClassDB::register_engine_class<PackedScene>();
	ClassDB::register_engine_class<ResourceLoader>();
	// Texture comes before Texture2D and CompressedTexture2D, which derive from it.
	ClassDB::register_engine_class<Texture>();
	ClassDB::register_engine_class<Texture2D>();
	ClassDB::register_engine_class<CompressedTexture2D>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_resources_classes);

} // namespace

} // namespace godot
