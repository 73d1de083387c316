#pragma once

#include "scene_description.hpp"
#include "scene_value_converter.hpp"

#include <godot_cpp/classes/resource_loader.hpp>

#include <text_format/document.hpp>

#include <map>
#include <optional>
#include <string>

namespace godot::standin {

// Reads a parsed .tscn document into a SceneDescription, loading its external resources and
// creating its sub-resources (once: every instance of the scene shares them). Unsupported parts
// print an engine error and are skipped; as in the engine, a scene without a usable root, with an
// external resource that cannot be loaded, a sub-resource of a type that is no Resource class or a
// reference to an unknown sub-resource gives nullopt.
class TextSceneReader {
public:
	TextSceneReader(std::string p_scene_path, ResourceLoader::CacheMode p_dependency_cache_mode) :
			scene_path(std::move(p_scene_path)), dependency_cache_mode(p_dependency_cache_mode) {}

	std::optional<SceneDescription> read(const text::Document &p_document);

private:
	bool read_external_resource(const text::Section &p_section);
	bool read_sub_resource(const text::Section &p_section);
	// False when the scene cannot load; a node that is only skipped gives true.
	bool read_node(const text::Section &p_section, SceneDescription &r_description);
	void read_node_attributes(const text::Section &p_section, SceneNodeDescription &r_node);
	bool read_node_entries(const text::Section &p_section, SceneNodeDescription &r_node);
	// False, with the engine's errors, when the value names a sub-resource not (yet) in the file.
	bool check_sub_resources(const text::Entry &p_entry) const;
	std::string resolve_dependency_path(const std::string &p_path) const;
	void report(int p_line, const std::string &p_message) const;

	std::string scene_path;
	ResourceLoader::CacheMode dependency_cache_mode;
	SceneResourceMap external_resources;
	SceneResourceMap sub_resources;
};

} // namespace godot::standin
