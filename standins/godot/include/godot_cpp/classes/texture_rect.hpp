#pragma once

#include <godot_cpp/classes/control.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/texture2d.hpp>

namespace godot {

// A control showing a texture; pointer events pass to its parent (mouse filter PASS).
class TextureRect : public Control {
	GDSTANDIN_ENGINE_CLASS(TextureRect, Control)

public:
	TextureRect();

	void set_texture(const Ref<Texture2D> &p_texture) { texture = p_texture; }
	Ref<Texture2D> get_texture() const { return texture; }

protected:
	static void _bind_methods();

private:
	Ref<Texture2D> texture;
};

} // namespace godot
