/*
 * Sprite2D keeps a texture, an offset and a centered flag; get_rect derives the drawn rectangle
 * from them, and set_texture reports real changes through the texture_changed signal that
 * _bind_methods registers.
 */
#include <godot_cpp/classes/sprite2d.hpp>

namespace godot {

void Sprite2D::set_texture(const Ref<Texture2D> &p_texture) {
	// Assigning the same reference again emits nothing, so texture_changed listeners only see
	// actual changes.
	if (texture == p_texture) {
		return;
	}
	texture = p_texture;
	emit_signal("texture_changed");
}

Rect2 Sprite2D::get_rect() const {
	if (texture.is_null()) {
		return Rect2(0, 0, 1, 1);
	}
	Vector2 size = texture->get_size();
	Vector2 origin = offset;
	// Example: a 64x32 texture with offset (10, 0) and centered set gives origin (-22, -16) and
	// size (64, 32).
	if (centered) {
		origin -= size / 2;
	}
	// A zero-size texture keeps the offset origin but reports a 1x1 size; the no-texture case
	// above ignores the offset.
	if (size == Vector2()) {
		size = Vector2(1, 1);
	}
	return Rect2(origin, size);
}

void Sprite2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_texture", "texture"), &Sprite2D::set_texture);
	ClassDB::bind_method(D_METHOD("get_texture"), &Sprite2D::get_texture);
	ClassDB::bind_method(D_METHOD("set_centered", "centered"), &Sprite2D::set_centered);
	ClassDB::bind_method(D_METHOD("is_centered"), &Sprite2D::is_centered);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &Sprite2D::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &Sprite2D::get_offset);
	ClassDB::bind_method(D_METHOD("get_rect"), &Sprite2D::get_rect);
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D"), "set_texture", "get_texture");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "centered"), "set_centered", "is_centered");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ADD_SIGNAL(MethodInfo("texture_changed"));
}

} // namespace godot
