/*
 * Registers Texture, Texture2D and CompressedTexture2D, each after its base, by handing
 * register_texture_classes to GODOT_STANDIN_ENGINE_CLASSES.
 */
#include <godot_cpp/classes/compressed_texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/standin/engine_classes.hpp>

namespace godot {

namespace {

void register_texture_classes() {
	ClassDB::register_engine_class<Texture>();
	ClassDB::register_engine_class<Texture2D>();
	ClassDB::register_engine_class<CompressedTexture2D>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_texture_classes);

} // namespace

} // namespace godot
