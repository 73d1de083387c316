#pragma once

#include <godot_cpp/classes/node2d.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>

namespace godot {

// A textured 2D node; only its geometry matters here.
class Sprite2D : public Node2D {
	GDSTANDIN_ENGINE_CLASS(Sprite2D, Node2D)

public:
	Sprite2D() = default;

	void set_texture(const Ref<Texture2D> &p_texture);
	Ref<Texture2D> get_texture() const { return texture; }
	void set_centered(bool p_centered) { centered = p_centered; }
	bool is_centered() const { return centered; }
	void set_offset(const Vector2 &p_offset) { offset = p_offset; }
	Vector2 get_offset() const { return offset; }
	// The texture's rectangle in local coordinates; (0, 0, 1, 1) without a texture.
	Rect2 get_rect() const;

protected:
	static void _bind_methods();

private:
	Ref<Texture2D> texture;
	Vector2 offset;
	bool centered = true;
};

} // namespace godot
