#pragma once

#include <godot_cpp/classes/input_event.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/virtual_callbacks.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <cstdint>
#include <vector>

namespace godot {

class SceneTree;
class Viewport;
class Window;

namespace standin {
struct NodeAccess;
}

// A node of the scene tree. Main thread only.
class Node : public Object {
	GDSTANDIN_ENGINE_CLASS(Node, Object)
	friend struct standin::NodeAccess;

public:
	enum InternalMode {
		INTERNAL_MODE_DISABLED = 0,
		INTERNAL_MODE_FRONT = 1,
		INTERNAL_MODE_BACK = 2,
	};

	static constexpr int NOTIFICATION_ENTER_TREE = 10;
	static constexpr int NOTIFICATION_EXIT_TREE = 11;
	static constexpr int NOTIFICATION_READY = 13;
	static constexpr int NOTIFICATION_PHYSICS_PROCESS = 16;
	static constexpr int NOTIFICATION_PROCESS = 17;
	static constexpr int NOTIFICATION_PARENTED = 18;
	static constexpr int NOTIFICATION_UNPARENTED = 19;
	static constexpr int NOTIFICATION_INTERNAL_PROCESS = 25;
	static constexpr int NOTIFICATION_INTERNAL_PHYSICS_PROCESS = 26;
	static constexpr int NOTIFICATION_POST_ENTER_TREE = 27;

	Node();
	~Node() override;

	// Callbacks an extension class overrides. Public, as in the binding, so that ClassDB can see
	// which ones a class declares.
	virtual void _enter_tree() {}
	virtual void _exit_tree() {}
	virtual void _ready() {}
	virtual void _process(double p_delta) { (void)p_delta; }
	virtual void _physics_process(double p_delta) { (void)p_delta; }
	virtual void _input(const Ref<InputEvent> &p_event) { (void)p_event; }
	virtual void _shortcut_input(const Ref<InputEvent> &p_event) { (void)p_event; }
	virtual void _unhandled_input(const Ref<InputEvent> &p_event) { (void)p_event; }
	virtual void _unhandled_key_input(const Ref<InputEvent> &p_event) { (void)p_event; }

	template <typename T, typename B>
	static void register_virtuals() {
		GODOT_STANDIN_CHECK_VIRTUAL(_ready, VIRTUAL_READY)
		GODOT_STANDIN_CHECK_VIRTUAL(_enter_tree, VIRTUAL_ENTER_TREE)
		GODOT_STANDIN_CHECK_VIRTUAL(_exit_tree, VIRTUAL_EXIT_TREE)
		GODOT_STANDIN_CHECK_VIRTUAL(_process, VIRTUAL_PROCESS)
		GODOT_STANDIN_CHECK_VIRTUAL(_physics_process, VIRTUAL_PHYSICS_PROCESS)
		GODOT_STANDIN_CHECK_VIRTUAL(_input, VIRTUAL_INPUT)
		GODOT_STANDIN_CHECK_VIRTUAL(_shortcut_input, VIRTUAL_SHORTCUT_INPUT)
		GODOT_STANDIN_CHECK_VIRTUAL(_unhandled_input, VIRTUAL_UNHANDLED_INPUT)
		GODOT_STANDIN_CHECK_VIRTUAL(_unhandled_key_input, VIRTUAL_UNHANDLED_KEY_INPUT)
	}

	// Children. A taken name is replaced: "@Class@n" by default, "Name2"-style when
	// p_force_readable_name is set (the rule set_name uses too).
	void add_child(Node *p_node, bool p_force_readable_name = false, InternalMode p_internal = INTERNAL_MODE_DISABLED);
	void remove_child(Node *p_node);
	// Within the child's own range (internal front, others, internal back); a negative index
	// counts from that range's end, one past its end means its last place. Stays in the tree.
	void move_child(Node *p_child_node, int32_t p_to_index);
	int32_t get_child_count(bool p_include_internal = false) const;
	// A negative index counts from the end.
	Node *get_child(int32_t p_index, bool p_include_internal = false) const;
	TypedArray<Node> get_children(bool p_include_internal = false) const;
	int32_t get_index(bool p_include_internal = false) const;
	Node *get_parent() const { return parent; }
	bool is_ancestor_of(const Node *p_node) const;

	void set_name(const String &p_name);
	StringName get_name() const { return name; }
	// "/root/A/B"; only inside the tree.
	NodePath get_path() const;

	// A miss prints an engine error and gives nullptr; get_node<T> also gives nullptr when the
	// node is not a T.
	template <typename T = Node>
	T *get_node(const NodePath &p_path) const {
		return Object::cast_to<T>(get_node_internal(p_path));
	}
	Node *get_node_internal(const NodePath &p_path) const;
	Node *get_node_or_null(const NodePath &p_path) const;
	bool has_node(const NodePath &p_path) const;

	bool is_inside_tree() const { return tree != nullptr; }
	SceneTree *get_tree() const { return tree; }
	// The nearest viewport at or above this node; nullptr outside the tree.
	Viewport *get_viewport() const;
	Window *get_window() const;

	void queue_free();
	bool is_queued_for_deletion() const { return queued_for_deletion; }

	void set_process(bool p_enabled) { processing = p_enabled; }
	bool is_processing() const { return processing; }
	void set_physics_process(bool p_enabled) { physics_processing = p_enabled; }
	bool is_physics_processing() const { return physics_processing; }
	void set_process_input(bool p_enabled) { processing_input = p_enabled; }
	bool is_processing_input() const { return processing_input; }
	void set_process_shortcut_input(bool p_enabled) { processing_shortcut_input = p_enabled; }
	bool is_processing_shortcut_input() const { return processing_shortcut_input; }
	void set_process_unhandled_input(bool p_enabled) { processing_unhandled_input = p_enabled; }
	bool is_processing_unhandled_input() const { return processing_unhandled_input; }
	void set_process_unhandled_key_input(bool p_enabled) { processing_unhandled_key_input = p_enabled; }
	bool is_processing_unhandled_key_input() const { return processing_unhandled_key_input; }
	void set_process_internal(bool p_enabled) { processing_internal = p_enabled; }
	bool is_processing_internal() const { return processing_internal; }
	void set_physics_process_internal(bool p_enabled) { physics_processing_internal = p_enabled; }
	bool is_physics_processing_internal() const { return physics_processing_internal; }
	double get_process_delta_time() const;
	double get_physics_process_delta_time() const;

	// _ready has run (and will not run again unless request_ready()).
	bool is_node_ready() const { return !ready_first; }
	void request_ready() { ready_first = true; }

	void set_scene_file_path(const String &p_path) { scene_file_path = p_path; }
	String get_scene_file_path() const { return scene_file_path; }
	// The owner must be an ancestor.
	void set_owner(Node *p_owner);
	Node *get_owner() const;

	// The engine classes' reactions (_standin_notification), then the extension classes'
	// _notification from the topmost class down; reversed, the extension classes go first,
	// the most derived one first.
	void notification(int p_what, bool p_reversed = false);

protected:
	static void _bind_methods();
	// Engine-side reactions of the stand-in's own node classes (Timer, Viewport, ...), the way the
	// engine's notifications drive them. Overrides call their parent class's version first.
	virtual void _standin_notification(int p_what) { (void)p_what; }

private:
	// Engine side (standin::NodeAccess): enters or leaves the tree as its root (the host's root
	// window).
	void _standin_set_tree(SceneTree *p_tree);
	void _standin_predelete() override;

	void propagate_enter_tree(SceneTree *p_tree);
	void propagate_ready();
	void propagate_exit_tree();
	void switch_on_overridden_processing();
	void remove_child_unchecked(Node *p_child);
	void attach_child(Node *p_child, InternalMode p_internal);
	void detach_child(Node *p_child);
	bool has_child_named(const StringName &p_name, const Node *p_except) const;
	StringName unique_child_name(const Node *p_child, const StringName &p_wanted, bool p_readable) const;
	String describe() const;

	StringName name;
	Node *parent = nullptr;
	std::vector<Node *> children; // internal front children, then the others, then internal back ones
	int32_t internal_front_count = 0;
	int32_t internal_back_count = 0;
	SceneTree *tree = nullptr;
	ObjectID owner;
	String scene_file_path;
	int blocked = 0; // > 0 while this node walks its children to enter, ready or exit them
	bool ready_first = true;
	bool ready_notified = false;
	bool queued_for_deletion = false;
	bool processing = false;
	bool physics_processing = false;
	bool processing_input = false;
	bool processing_shortcut_input = false;
	bool processing_unhandled_input = false;
	bool processing_unhandled_key_input = false;
	bool processing_internal = false;
	bool physics_processing_internal = false;
};

} // namespace godot
