/*
 * Loads a .tscn file into a PackedScene by reading the text, parsing it and reading it into a
 * SceneDescription; any failure gives a null scene. Each instantiate of the scene then builds a
 * new tree from that one description.
 */
#include "text_scene_loader.hpp"

#include "scene_instantiator.hpp"
#include "text_scene_reader.hpp"
#include <engine_text/text_file.hpp>

#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/class_access.hpp>

#include <text_format/parser.hpp>

#include <memory>

namespace godot::standin {

Ref<PackedScene> load_text_scene(const std::string &p_path, const std::filesystem::path &p_file,
		ResourceLoader::CacheMode p_dependency_cache_mode) {
	const std::optional<std::string> text = read_text_file(p_file);
	ERR_FAIL_COND_V_MSG(!text, Ref<PackedScene>(), ("Cannot open file '" + p_path + "'.").c_str());
	const auto parsed = text::parse_document(*text);
	if (!parsed) {
		ERR_PRINT((p_path + ":" + std::to_string(parsed.error().line) + " - Parse Error: " + parsed.error().message).c_str());
		return Ref<PackedScene>();
	}
	std::optional<SceneDescription> description =
			TextSceneReader(p_path, p_dependency_cache_mode).read(parsed.value());
	if (!description) {
		return Ref<PackedScene>();
	}
	// Shared ownership keeps the description alive for the builder after this returns, because
	// SceneInstantiator only holds a reference.
	auto shared_description = std::make_shared<const SceneDescription>(std::move(*description));
	Ref<PackedScene> scene;
	scene.instantiate();
	standin::PackedSceneAccess::set_builder(scene,
			[shared_description]() { return SceneInstantiator(*shared_description).instantiate(); });
	return scene;
}

} // namespace godot::standin
