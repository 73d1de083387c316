#pragma once

#include <godot_cpp/classes/compressed_texture2d.hpp>
#include <godot_cpp/classes/ref.hpp>

#include <filesystem>
#include <string>

namespace godot::standin {

// A .png file as the texture the engine imports it to; null (with the engine's error) when the
// file is no readable PNG.
Ref<CompressedTexture2D> load_png_texture(const std::string &p_path, const std::filesystem::path &p_file);

} // namespace godot::standin
