/*
 * Gives Texture2D a get_size built from get_width and get_height as real_t, and binds those three
 * methods to ClassDB by name.
 */
#include <godot_cpp/classes/texture2d.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

Vector2 Texture2D::get_size() const {
	return Vector2(static_cast<real_t>(get_width()), static_cast<real_t>(get_height()));
}

void Texture2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_width"), &Texture2D::get_width);
	ClassDB::bind_method(D_METHOD("get_height"), &Texture2D::get_height);
	ClassDB::bind_method(D_METHOD("get_size"), &Texture2D::get_size);
}

} // namespace godot
