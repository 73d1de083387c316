#pragma once

// Walks over the scene tree that survive changes made while the walk runs.

#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/core/object.hpp>

#include <vector>

namespace godot::standin {

// A node seen at the start of a pass; callbacks may free it before its turn comes.
struct TrackedNode {
	Node *node = nullptr;
	ObjectID id;

	explicit TrackedNode(Node *p_node) :
			node(p_node), id(p_node->get_instance_id()) {}
	bool is_alive() const { return ObjectDB::get_instance(id) == node; }
};

// p_root and everything below it, in tree order (parents before children, internal children
// included). With p_stop_at_viewports, nested viewports and their subtrees are left out.
std::vector<TrackedNode> snapshot_tree_order(Node *p_root, bool p_stop_at_viewports = false);

// The node's children, internal ones included, in order.
std::vector<TrackedNode> snapshot_children(const Node *p_node);

} // namespace godot::standin
