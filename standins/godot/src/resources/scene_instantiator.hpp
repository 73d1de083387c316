#pragma once

#include "scene_description.hpp"

namespace godot {
class Node;
}

namespace godot::standin {

// Builds a fresh node tree from a scene description. Nodes that cannot be built (unknown class,
// missing parent) print an engine error and are left out with their children; a root that
// cannot be built gives nullptr.
class SceneInstantiator {
public:
	explicit SceneInstantiator(const SceneDescription &p_description) :
			description(p_description) {}

	Node *instantiate() const;

private:
	Node *create_node(const SceneNodeDescription &p_node) const;
	void report(const SceneNodeDescription &p_node, const std::string &p_message) const;

	const SceneDescription &description;
};

} // namespace godot::standin
