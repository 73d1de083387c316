#pragma once

#include <godot_cpp/classes/texture.hpp>
#include <godot_cpp/variant/vector2.hpp>

#include <cstdint>

namespace godot {

// A 2D texture: its size in pixels. The stand-in draws nothing, so only the size is known.
class Texture2D : public Texture {
	GDSTANDIN_ENGINE_CLASS(Texture2D, Texture)

public:
	virtual int32_t get_width() const { return 0; }
	virtual int32_t get_height() const { return 0; }
	Vector2 get_size() const;

protected:
	static void _bind_methods();
};

} // namespace godot
