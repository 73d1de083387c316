#pragma once

#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <string>
#include <utility>
#include <vector>

namespace godot::standin {

// One [node] section of a scene file, its values already converted.
struct SceneNodeDescription {
	std::string name;
	std::string type; // empty for an instanced sub-scene or an existing node of one
	std::string parent; // empty for the root; ".", "A", "A/B" otherwise
	Ref<PackedScene> instance;
	std::vector<std::pair<StringName, Variant>> properties; // in file order
	std::vector<std::pair<StringName, Variant>> metadata;
	int line = 0;
};

struct SceneDescription {
	std::string path; // "res://...", for error messages
	std::vector<SceneNodeDescription> nodes; // root first, parents before children
};

} // namespace godot::standin
