#pragma once

#include <godot_cpp/classes/texture2d.hpp>

#include <filesystem>
#include <string>

namespace godot {

class CompressedTexture2D;

namespace standin {
Ref<CompressedTexture2D> load_png_texture(const std::string &p_path, const std::filesystem::path &p_file);
} // namespace standin

// What loading an image file of the project ("res://....png") gives, as the engine's imported
// textures do. The stand-in keeps the image's size and where it was loaded from, not its pixels.
class CompressedTexture2D : public Texture2D {
	GDSTANDIN_ENGINE_CLASS(CompressedTexture2D, Texture2D)

public:
	int32_t get_width() const override { return width; }
	int32_t get_height() const override { return height; }
	String get_load_path() const { return load_path; }

protected:
	static void _bind_methods();

private:
	friend Ref<CompressedTexture2D> standin::load_png_texture(const std::string &p_path, const std::filesystem::path &p_file);
	// Engine side: set by the loader once it has read the image's header.
	void _standin_set_image(const String &p_load_path, int32_t p_width, int32_t p_height);

	String load_path;
	int32_t width = 0;
	int32_t height = 0;
};

} // namespace godot
