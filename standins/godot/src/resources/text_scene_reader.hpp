#pragma once

#include "scene_description.hpp"

#include <godot_cpp/classes/resource_loader.hpp>

#include <text_format/document.hpp>

#include <map>
#include <optional>
#include <string>

namespace godot::standin {

// Reads a parsed .tscn document into a SceneDescription, loading its external resources.
// Unsupported parts print an engine error and are skipped; a scene without a usable root or
// with an external resource that cannot be loaded gives nullopt.
class TextSceneReader {
public:
	TextSceneReader(std::string p_scene_path, ResourceLoader::CacheMode p_dependency_cache_mode) :
			scene_path(std::move(p_scene_path)), dependency_cache_mode(p_dependency_cache_mode) {}

	std::optional<SceneDescription> read(const text::Document &p_document);

private:
	bool read_external_resource(const text::Section &p_section);
	void read_node(const text::Section &p_section, SceneDescription &r_description);
	void read_node_attributes(const text::Section &p_section, SceneNodeDescription &r_node);
	void read_node_entries(const text::Section &p_section, SceneNodeDescription &r_node);
	std::string resolve_dependency_path(const std::string &p_path) const;
	void report(int p_line, const std::string &p_message) const;

	std::string scene_path;
	ResourceLoader::CacheMode dependency_cache_mode;
	std::map<std::string, Ref<Resource>> external_resources;
};

} // namespace godot::standin
