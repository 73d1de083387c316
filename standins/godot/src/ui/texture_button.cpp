/*
 * TextureButton stores a texture per button state and a flag to ignore their size. Each setter
 * shown stores its value and then calls update_minimum_size, so the layout asks get_minimum_size
 * again. get_minimum_size takes its size from the first valid texture. _bind_methods exposes the
 * getters and setters as editor properties, including those for the disabled and focused textures
 * and the stretch mode.
 */
#include <godot_cpp/classes/texture_button.hpp>

namespace godot {

void TextureButton::set_texture_normal(const Ref<Texture2D> &p_texture) {
	texture_normal = p_texture;
	// A texture change can change the minimum size, so the recomputation is requested right after
	// each store.
	update_minimum_size();
}

void TextureButton::set_texture_pressed(const Ref<Texture2D> &p_texture) {
	texture_pressed = p_texture;
	update_minimum_size();
}

void TextureButton::set_texture_hover(const Ref<Texture2D> &p_texture) {
	texture_hover = p_texture;
	update_minimum_size();
}

void TextureButton::set_ignore_texture_size(bool p_ignore) {
	ignore_texture_size = p_ignore;
	update_minimum_size();
}

Vector2 TextureButton::get_minimum_size() const {
	// With the flag set the button claims no size of its own, whatever textures are assigned.
	if (ignore_texture_size) {
		return Vector2();
	}
	// The order sets the priority: normal first, then pressed, then hover. For example, with a
	// 64x64 pressed texture and a 32x16 hover texture the minimum size is 64x64. Disabled and
	// focused textures never count here.
	for (const Ref<Texture2D> *texture : { &texture_normal, &texture_pressed, &texture_hover }) {
		if (texture->is_valid()) {
			return (*texture)->get_size();
		}
	}
	// If none of the three textures is valid, the minimum size is zero.
	return Vector2();
}

void TextureButton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_texture_normal", "texture"), &TextureButton::set_texture_normal);
	ClassDB::bind_method(D_METHOD("get_texture_normal"), &TextureButton::get_texture_normal);
	ClassDB::bind_method(D_METHOD("set_texture_pressed", "texture"), &TextureButton::set_texture_pressed);
	ClassDB::bind_method(D_METHOD("get_texture_pressed"), &TextureButton::get_texture_pressed);
	ClassDB::bind_method(D_METHOD("set_texture_hover", "texture"), &TextureButton::set_texture_hover);
	ClassDB::bind_method(D_METHOD("get_texture_hover"), &TextureButton::get_texture_hover);
	ClassDB::bind_method(D_METHOD("set_texture_disabled", "texture"), &TextureButton::set_texture_disabled);
	ClassDB::bind_method(D_METHOD("get_texture_disabled"), &TextureButton::get_texture_disabled);
	ClassDB::bind_method(D_METHOD("set_texture_focused", "texture"), &TextureButton::set_texture_focused);
	ClassDB::bind_method(D_METHOD("get_texture_focused"), &TextureButton::get_texture_focused);
	ClassDB::bind_method(D_METHOD("set_ignore_texture_size", "ignore"), &TextureButton::set_ignore_texture_size);
	ClassDB::bind_method(D_METHOD("get_ignore_texture_size"), &TextureButton::get_ignore_texture_size);
	// The script-facing names set_stretch_mode and get_stretch_mode map onto the *_value methods.
	ClassDB::bind_method(D_METHOD("set_stretch_mode", "mode"), &TextureButton::set_stretch_mode_value);
	ClassDB::bind_method(D_METHOD("get_stretch_mode"), &TextureButton::get_stretch_mode_value);
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture_normal", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_texture_normal",
			"get_texture_normal");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture_pressed", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_texture_pressed",
			"get_texture_pressed");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture_hover", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_texture_hover",
			"get_texture_hover");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture_disabled", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_texture_disabled",
			"get_texture_disabled");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture_focused", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_texture_focused",
			"get_texture_focused");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "ignore_texture_size"), "set_ignore_texture_size", "get_ignore_texture_size");
	// stretch_mode is exposed as a plain integer, with no enum hint.
	ADD_PROPERTY(PropertyInfo(Variant::INT, "stretch_mode"), "set_stretch_mode", "get_stretch_mode");
}

} // namespace godot
