/*
 * Owns the scene tree's root window and keeps the current scene, the quit request and a queue of
 * nodes waiting to be freed. The constructor creates a Window named "root". Destruction runs
 * _standin_finalize, which frees everything queued and then detaches and deletes the root. The
 * current scene and queued nodes are held as ObjectIDs, so a node freed elsewhere looks up as
 * missing instead of dangling.
 */
#include "tree_walk.hpp"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/class_access.hpp>

namespace godot {

SceneTree::SceneTree() :
		root(memnew(Window)) {
	root->set_name("root");
}

SceneTree::~SceneTree() {
	_standin_finalize();
}

void SceneTree::_standin_finalize() {
	_standin_flush_delete_queue();
	if (root == nullptr) {
		return;
	}
	Window *leaving = root;
	// The root is detached from this tree before it is deleted, so its teardown runs without a
	// tree.
	standin::NodeAccess::set_tree(leaving, nullptr);
	// Clearing root before the delete makes a second finalize call, such as the destructor after
	// an explicit one, return at the null check.
	root = nullptr;
	memdelete(leaving);
}

void SceneTree::set_current_scene(Node *p_scene) {
	// Only a direct child of the root, or null to clear, is accepted; otherwise the macro returns
	// and the old value stays.
	ERR_FAIL_COND_MSG(p_scene != nullptr && p_scene->get_parent() != root, "The current scene must be a child of the root.");
	current_scene = p_scene != nullptr ? ObjectID(p_scene->get_instance_id()) : ObjectID();
}

Node *SceneTree::get_current_scene() const {
	return Object::cast_to<Node>(ObjectDB::get_instance(current_scene));
}

void SceneTree::quit(int32_t p_exit_code) {
	quit_requested = true;
	exit_code = p_exit_code;
}

int64_t SceneTree::get_frame() const {
	return static_cast<int64_t>(Engine::get_singleton()->get_process_frames());
}

int64_t SceneTree::get_node_count() const {
	if (root == nullptr || !root->is_inside_tree()) {
		return 0;
	}
	// Counts the root and every node under it, including internal children and nested viewports.
	return static_cast<int64_t>(standin::snapshot_tree_order(root).size());
}

void SceneTree::_standin_queue_delete(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	delete_queue.emplace_back(p_node->get_instance_id());
}

void SceneTree::_standin_flush_delete_queue() {
	// Ids queued while this loop runs are handled too, because the queue is reread on every pass;
	// ids whose object is already gone are skipped.
	while (!delete_queue.empty()) {
		const ObjectID id = delete_queue.front();
		delete_queue.pop_front();
		if (Object *object = ObjectDB::get_instance(id)) {
			memdelete(object);
		}
	}
}

void SceneTree::_standin_node_removed(Node *p_node) {
	if (current_scene == ObjectID(p_node->get_instance_id())) {
		current_scene = ObjectID();
	}
}

void SceneTree::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_root"), &SceneTree::get_root);
	ClassDB::bind_method(D_METHOD("set_current_scene", "child_node"), &SceneTree::set_current_scene);
	ClassDB::bind_method(D_METHOD("get_current_scene"), &SceneTree::get_current_scene);
	ClassDB::bind_method(D_METHOD("quit", "exit_code"), &SceneTree::quit, 0);
	ClassDB::bind_method(D_METHOD("get_frame"), &SceneTree::get_frame);
	ClassDB::bind_method(D_METHOD("get_node_count"), &SceneTree::get_node_count);
}

} // namespace godot
