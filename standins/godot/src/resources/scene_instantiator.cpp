/*
 * Turns a SceneDescription into a new node tree in one pass over its nodes, root first. Each node
 * is recorded under its path in the file, so a later node's parent attribute can find it. A node
 * whose parent is missing is reported and dropped, and so are its descendants, because their paths
 * are never recorded. Nodes with a type or an instance are created and attached. Nodes with
 * neither override values on a node the instanced sub-scene already made.
 */
#include "scene_instantiator.hpp"

#include "local_scene_resources.hpp"

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <unordered_map>

namespace godot::standin {

namespace {

String to_string(const std::string &p_utf8) {
	return String::utf8(p_utf8.c_str(), static_cast<int64_t>(p_utf8.size()));
}

void apply_values(Node *p_node, const SceneNodeDescription &p_description, LocalSceneResources &r_local_resources) {
	for (const auto &[property, value] : p_description.properties) {
		p_node->set(property, r_local_resources.localize(value));
	}
	for (const auto &[name, value] : p_description.metadata) {
		p_node->set_meta(name, value);
	}
}

} // namespace

Node *SceneInstantiator::instantiate() const {
	// Nodes by their path in the file ("." is the root), as the file's parent attributes name them.
	std::unordered_map<std::string, Node *> nodes_by_path;
	LocalSceneResources local_resources;
	Node *root = nullptr;
	for (const SceneNodeDescription &node_description : description.nodes) {
		if (root == nullptr) {
			root = create_node(node_description);
			if (root == nullptr) {
				// If the root cannot be built, the build stops here and no node is made.
				return nullptr;
			}
			root->set_name(to_string(node_description.name));
			apply_values(root, node_description, local_resources);
			nodes_by_path.emplace(".", root);
			continue;
		}
		const auto parent = nodes_by_path.find(node_description.parent);
		if (parent == nodes_by_path.end()) {
			report(node_description, "its parent \"" + node_description.parent + "\" is not in the scene");
			continue;
		}
		Node *node = nullptr;
		if (node_description.type.empty() && node_description.instance.is_null()) {
			// A node of an instanced sub-scene whose values this scene overrides.
			node = parent->second->get_node_or_null(NodePath(to_string(node_description.name)));
			if (node == nullptr) {
				report(node_description, "no such node in the instanced scene");
				continue;
			}
			apply_values(node, node_description, local_resources);
		} else {
			node = create_node(node_description);
			if (node == nullptr) {
				continue;
			}
			node->set_name(to_string(node_description.name));
			// Values are set before add_child, so the node joins its parent with them already in
			// place.
			apply_values(node, node_description, local_resources);
			parent->second->add_child(node);
		}
		// This is the path the file's parent attributes use: parent "." and name "B" give "B";
		// parent "A" and name "B" give "A/B".
		const std::string path = node_description.parent == "." ? node_description.name
																: node_description.parent + "/" + node_description.name;
		nodes_by_path.insert_or_assign(path, node);
	}
	return root;
}

Node *SceneInstantiator::create_node(const SceneNodeDescription &p_node) const {
	if (p_node.instance.is_valid()) {
		Node *node = p_node.instance->instantiate();
		if (node == nullptr) {
			report(p_node, "its instanced scene built nothing");
		}
		return node;
	}
	const StringName type(to_string(p_node.type));
	if (!ClassDB::class_exists(type)) {
		report(p_node, "class \"" + p_node.type + "\" is not registered");
		return nullptr;
	}
	Object *object = ClassDB::instantiate(type);
	if (object == nullptr) {
		report(p_node, "class \"" + p_node.type + "\" cannot be instantiated");
		return nullptr;
	}
	Node *node = Object::cast_to<Node>(object);
	if (node == nullptr) {
		report(p_node, "class \"" + p_node.type + "\" is not a Node");
		// The object is not a Node and no tree will own it, so it is freed here.
		memdelete(object);
	}
	return node;
}

void SceneInstantiator::report(const SceneNodeDescription &p_node, const std::string &p_message) const {
	ERR_PRINT((description.path + ":" + std::to_string(p_node.line) + " - Cannot create node \"" + p_node.name +
			"\": " + p_message + ", skipped.")
					  .c_str());
}

} // namespace godot::standin
