#pragma once

#include <godot_cpp/classes/main_loop.hpp>
#include <godot_cpp/core/object_id.hpp>

#include <cstdint>
#include <deque>

namespace godot {

class Node;
class Window;

namespace standin {
struct SceneTreeAccess;
}

// The tree of nodes under the root window, with the queue of nodes to free. Main thread only.
// The engine host creates it and drives its frames.
class SceneTree : public MainLoop {
	GDSTANDIN_ENGINE_CLASS(SceneTree, MainLoop)
	friend struct standin::SceneTreeAccess;

public:
	SceneTree();
	~SceneTree() override;

	Window *get_root() const { return root; }
	// The scene must be a child of the root; it goes back to null when it leaves the tree.
	void set_current_scene(Node *p_scene);
	Node *get_current_scene() const;
	// Ends the main loop after the current iteration, with this exit code.
	void quit(int32_t p_exit_code = 0);
	// Process frames run so far.
	int64_t get_frame() const;
	int64_t get_node_count() const;

protected:
	static void _bind_methods();

private:
	// Engine side (standin::SceneTreeAccess).
	bool _standin_is_quit_requested() const { return quit_requested; }
	int32_t _standin_get_exit_code() const { return exit_code; }
	// Frees every queued object, first queued first; objects queued meanwhile are freed too.
	void _standin_queue_delete(Node *p_node);
	void _standin_flush_delete_queue();
	size_t _standin_delete_queue_size() const { return delete_queue.size(); }
	// Frees the queued objects, then lets the root leave the tree and frees it with every node.
	void _standin_finalize();
	// Called by a node leaving the tree.
	void _standin_node_removed(Node *p_node);
	void _standin_set_process_delta(double p_delta) { process_delta = p_delta; }
	void _standin_set_physics_delta(double p_delta) { physics_delta = p_delta; }
	double _standin_get_process_delta() const { return process_delta; }
	double _standin_get_physics_delta() const { return physics_delta; }

	Window *root = nullptr;
	ObjectID current_scene;
	std::deque<ObjectID> delete_queue;
	double process_delta = 0.0;
	double physics_delta = 0.0;
	int32_t exit_code = 0;
	bool quit_requested = false;
};

} // namespace godot
