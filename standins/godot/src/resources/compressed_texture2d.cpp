/*
 * Holds the load path and pixel size a loader gives a texture, and exposes load_path as a property
 * with a getter only and no usage flags.
 */
#include <godot_cpp/classes/compressed_texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

void CompressedTexture2D::_standin_set_image(const String &p_load_path, int32_t p_width, int32_t p_height) {
	load_path = p_load_path;
	width = p_width;
	height = p_height;
}

void CompressedTexture2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_load_path"), &CompressedTexture2D::get_load_path);
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "load_path", PROPERTY_HINT_FILE, "*.ctex", PROPERTY_USAGE_NONE), "", "get_load_path");
}

} // namespace godot
