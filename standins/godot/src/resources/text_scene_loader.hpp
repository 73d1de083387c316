#pragma once

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>

#include <filesystem>
#include <string>

namespace godot::standin {

// A .tscn file as a PackedScene; null (with engine errors) when it cannot be read or used.
// External resources load with p_dependency_cache_mode.
Ref<PackedScene> load_text_scene(const std::string &p_path, const std::filesystem::path &p_file,
		ResourceLoader::CacheMode p_dependency_cache_mode);

} // namespace godot::standin
