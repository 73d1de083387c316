/*
 * TextureRect sets its mouse filter to pass by default and exposes its texture as a
 * Texture2D-typed property.
 */
#include <godot_cpp/classes/texture_rect.hpp>

namespace godot {

TextureRect::TextureRect() {
	mouse_filter = MOUSE_FILTER_PASS;
}

void TextureRect::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_texture", "texture"), &TextureRect::set_texture);
	ClassDB::bind_method(D_METHOD("get_texture"), &TextureRect::get_texture);
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_texture", "get_texture");
}

} // namespace godot
