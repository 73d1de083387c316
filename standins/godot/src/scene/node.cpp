/*
 * Node keeps its children in one vector, with internal children held in a front block and a back
 * block. It names children uniquely, resolves paths, and carries enter, ready and exit through
 * subtrees. Any callback may free or move nodes, so the propagation code works on snapshots of the
 * children and rechecks each node through its ObjectID afterwards. It also raises blocked on a
 * busy parent, so that add_child, remove_child and move_child refuse to change it.
 * snapshot_tree_order also gives EngineHost's processing pass its tree order.
 */
#include "tree_walk.hpp"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/viewport.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/class_access.hpp>

#include <algorithm>

namespace godot {

namespace {

// A freed object's id no longer resolves to it, so this turns false once a callback has freed the
// node.
bool is_alive(ObjectID p_id, const Object *p_object) {
	return ObjectDB::get_instance(p_id) == p_object;
}

// '.', ':', '/', '"' and '%' mean something in paths; '@' is kept for generated names.
String valid_node_name(const String &p_name) {
	// Each listed character becomes '_', so "a/b.c" gives "a_b_c".
	String valid = p_name;
	for (int64_t i = 0; i < valid.length(); ++i) {
		switch (valid[i]) {
			case U'.':
			case U':':
			case U'@':
			case U'/':
			case U'"':
			case U'%':
				valid[i] = U'_';
				break;
			default:
				break;
		}
	}
	return valid;
}

bool is_digit(char32_t p_char) {
	return p_char >= U'0' && p_char <= U'9';
}

// Process-wide, like the engine's: generated names stay unique across parents.
uint64_t next_generated_name_serial() {
	// Incremented before it is returned, so the first serial handed out is 2.
	static uint64_t serial = 1;
	return ++serial;
}

} // namespace

namespace standin {

std::vector<TrackedNode> snapshot_children(const Node *p_node) {
	// Internal children are included; callers recheck each entry before using it, since the live
	// list may change while they walk this copy.
	std::vector<TrackedNode> children;
	const int32_t count = p_node->get_child_count(true);
	children.reserve(static_cast<size_t>(count));
	for (int32_t i = 0; i < count; ++i) {
		children.emplace_back(p_node->get_child(i, true));
	}
	return children;
}

std::vector<TrackedNode> snapshot_tree_order(Node *p_root, bool p_stop_at_viewports) {
	std::vector<TrackedNode> nodes;
	// Depth-first preorder with a stack; children are pushed last to first so that the first child
	// pops first. A root R with children A and B, where A has a child C, gives R, A, C, B.
	std::vector<Node *> pending{ p_root };
	while (!pending.empty()) {
		Node *node = pending.back();
		pending.pop_back();
		nodes.emplace_back(node);
		for (int32_t i = node->get_child_count(true) - 1; i >= 0; --i) {
			Node *child = node->get_child(i, true);
			// A skipped viewport takes its whole subtree with it; the root itself is always
			// listed.
			if (p_stop_at_viewports && Object::cast_to<Viewport>(child) != nullptr) {
				continue;
			}
			pending.push_back(child);
		}
	}
	return nodes;
}

} // namespace standin

Node::Node() = default;

Node::~Node() {
	// A node deleted without memdelete still leaves its parent and takes its children along.
	if (parent != nullptr || !children.empty()) {
		Node::_standin_predelete();
	}
}

void Node::_standin_predelete() {
	if (parent != nullptr) {
		// The error is only printed; the removal below still goes ahead.
		if (parent->blocked > 0) {
			ERR_PRINT("Parent node is busy adding/removing children, `remove_child()` can't be called at this time. "
					  "Consider using `remove_child.call_deferred(child)` instead.");
		}
		// A child exits the tree through its parent; only a node with no parent exits on its own
		// here.
		parent->remove_child_unchecked(this);
	} else if (tree != nullptr) {
		propagate_exit_tree();
	}
	// Last child first; each one leaves this node on its way out.
	while (!children.empty()) {
		memdelete(children.back());
	}
}

// Tree membership.

void Node::add_child(Node *p_node, bool p_force_readable_name, InternalMode p_internal) {
	// Every check below runs before anything changes, so a failure leaves both nodes as they were.
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_COND_MSG(p_node == this, "Can't add child '" + String(p_node->name) + "' to itself.");
	ERR_FAIL_COND_MSG(p_node->parent != nullptr,
			"Can't add child '" + String(p_node->name) + "' to '" + String(name) + "', already has a parent '" +
					String(p_node->parent->name) + "'.");
	ERR_FAIL_COND_MSG(p_node->is_ancestor_of(this),
			"Can't add child '" + String(p_node->name) + "' to '" + String(name) +
					"' as it would result in a cyclic dependency since '" + String(p_node->name) +
					"' is already a parent of '" + String(name) + "'.");
	// blocked is raised while this node's children enter, ready or exit, and while one of its
	// children exits on removal.
	ERR_FAIL_COND_MSG(blocked > 0,
			"Parent node is busy setting up children, `add_child()` failed. Consider using "
			"`add_child.call_deferred(child)` instead.");

	// The name is made readable only when asked; otherwise a taken or empty name becomes a
	// generated one.
	p_node->name = unique_child_name(p_node, p_node->name, p_force_readable_name);
	attach_child(p_node, p_internal);
	// Kept so the code can tell, after the notification, whether a callback freed the child.
	const ObjectID child_id(p_node->get_instance_id());
	p_node->notification(NOTIFICATION_PARENTED);
	// Also stops here if PARENTED freed the child or gave it another parent.
	if (tree == nullptr || !is_alive(child_id, p_node) || p_node->parent != this) {
		return; // enters with this node
	}
	p_node->propagate_enter_tree(tree);
	// Ready now unless this node is still on its way in: its own ready pass reaches the child.
	if (ready_notified && is_alive(child_id, p_node) && p_node->tree == tree) {
		p_node->propagate_ready();
	}
}

void Node::remove_child(Node *p_node) {
	ERR_FAIL_NULL(p_node);
	ERR_FAIL_COND_MSG(blocked > 0,
			"Parent node is busy adding/removing children, `remove_child()` can't be called at this time. "
			"Consider using `remove_child.call_deferred(child)` instead.");
	ERR_FAIL_COND_MSG(p_node->parent != this,
			"Cannot remove child node '" + String(p_node->name) + "' as it is not a child of this node.");
	// Exit callbacks run before the child is detached, while it still has this parent.
	remove_child_unchecked(p_node);
}

void Node::move_child(Node *p_child_node, int32_t p_to_index) {
	ERR_FAIL_NULL(p_child_node);
	ERR_FAIL_COND_MSG(p_child_node->parent != this, "Child is not a child of this node.");
	const auto found = std::find(children.begin(), children.end(), p_child_node);
	const auto from = static_cast<int32_t>(found - children.begin());
	const auto all = static_cast<int32_t>(children.size());
	// The range the child belongs to; an internal child stays among its kind.
	int32_t first = internal_front_count;
	int32_t count = all - internal_front_count - internal_back_count;
	bool internal = false;
	if (from < internal_front_count) {
		first = 0;
		count = internal_front_count;
		internal = true;
	} else if (from >= all - internal_back_count) {
		first = all - internal_back_count;
		count = internal_back_count;
		internal = true;
	}
	// A negative index counts from the end of the range: -1 is its last place.
	if (p_to_index < 0) {
		p_to_index += count;
	}
	if (internal) {
		ERR_FAIL_INDEX_MSG(p_to_index, count, "Invalid new child index: " + itos(p_to_index) + ". Child is internal.");
	} else {
		// A non-internal child may also be given count, meaning after the last child; it becomes
		// count - 1 below.
		ERR_FAIL_INDEX_MSG(p_to_index, count + 1, "Invalid new child index: " + itos(p_to_index) + ".");
	}
	ERR_FAIL_COND_MSG(blocked > 0,
			"Parent node is busy setting up children, `move_child()` failed. Consider using "
			"`move_child.call_deferred(child, index)` instead (or `popup.call_deferred()` if this is from a popup).");
	if (p_to_index == count) {
		--p_to_index;
	}
	// Example: children F | A B C | K, with one front and one back internal child. Moving B to 0
	// gives first 1, from 2 and to 1, and the rotate yields F | B A C | K.
	const int32_t to = first + p_to_index;
	if (to < from) {
		// Rotating moves only the one child and keeps the others in order; when to < from the span
		// between shifts right, and when to > from it shifts left.
		std::rotate(children.begin() + to, children.begin() + from, children.begin() + from + 1);
	} else if (to > from) {
		std::rotate(children.begin() + from, children.begin() + from + 1, children.begin() + to + 1);
	}
}

void Node::remove_child_unchecked(Node *p_child) {
	const ObjectID child_id(p_child->get_instance_id());
	if (p_child->tree != nullptr) {
		// Raised so that exit callbacks cannot add, remove or move this node's children while one
		// of them is on its way out.
		++blocked;
		p_child->propagate_exit_tree();
		--blocked;
	}
	// An exit callback may have freed the child or given it another parent; in that case there is
	// nothing to detach.
	if (!is_alive(child_id, p_child) || p_child->parent != this) {
		return;
	}
	detach_child(p_child);
	p_child->notification(NOTIFICATION_UNPARENTED);
}

void Node::attach_child(Node *p_child, InternalMode p_internal) {
	auto position = children.end();
	switch (p_internal) {
		case INTERNAL_MODE_FRONT:
			// Front internal children go after those already in front, so they keep the order they
			// were added in.
			position = children.begin() + internal_front_count;
			++internal_front_count;
			break;
		case INTERNAL_MODE_BACK:
			// position stays at end(), so back internal children go last.
			++internal_back_count;
			break;
		case INTERNAL_MODE_DISABLED:
		default:
			// Ordinary children go before the back block.
			position = children.end() - internal_back_count;
			break;
	}
	children.insert(position, p_child);
	p_child->parent = this;
}

void Node::detach_child(Node *p_child) {
	const auto found = std::find(children.begin(), children.end(), p_child);
	// A node not found here is left as it is.
	if (found == children.end()) {
		return;
	}
	const auto index = static_cast<int32_t>(found - children.begin());
	// The block that the index falls in decides which count shrinks.
	if (index < internal_front_count) {
		--internal_front_count;
	} else if (index >= static_cast<int32_t>(children.size()) - internal_back_count) {
		--internal_back_count;
	}
	children.erase(found);
	p_child->parent = nullptr;
}

// Without internal children, both internal blocks are left out of the count.
int32_t Node::get_child_count(bool p_include_internal) const {
	const auto all = static_cast<int32_t>(children.size());
	return p_include_internal ? all : all - internal_front_count - internal_back_count;
}

Node *Node::get_child(int32_t p_index, bool p_include_internal) const {
	const int32_t count = get_child_count(p_include_internal);
	const int32_t first = p_include_internal ? 0 : internal_front_count;
	// Negative indices count from the end; without internal children the index is taken within the
	// ordinary block. With one front, three ordinary and one back child, get_child(-1, false)
	// gives children[3].
	if (p_index < 0) {
		p_index += count;
	}
	ERR_FAIL_INDEX_V(p_index, count, nullptr);
	return children[static_cast<size_t>(first + p_index)];
}

TypedArray<Node> Node::get_children(bool p_include_internal) const {
	TypedArray<Node> list;
	const int32_t count = get_child_count(p_include_internal);
	for (int32_t i = 0; i < count; ++i) {
		list.push_back(Variant(get_child(i, p_include_internal)));
	}
	return list;
}

int32_t Node::get_index(bool p_include_internal) const {
	if (parent == nullptr) {
		return -1;
	}
	const auto &siblings = parent->children;
	// This is the position among all siblings, internal ones included.
	const auto index = static_cast<int32_t>(std::find(siblings.begin(), siblings.end(), this) - siblings.begin());
	if (p_include_internal) {
		return index;
	}
	const bool internal = index < parent->internal_front_count ||
			index >= static_cast<int32_t>(siblings.size()) - parent->internal_back_count;
	ERR_FAIL_COND_V_MSG(internal, -1, "Node is internal. Can't get index with 'include_internal' being false.");
	// Shifted past the front block, so the first ordinary child is 0.
	return index - parent->internal_front_count;
}

bool Node::is_ancestor_of(const Node *p_node) const {
	ERR_FAIL_NULL_V(p_node, false);
	// Starts from the node's parent, so no node is its own ancestor.
	for (const Node *above = p_node->parent; above != nullptr; above = above->parent) {
		if (above == this) {
			return true;
		}
	}
	return false;
}

// Names and paths.

bool Node::has_child_named(const StringName &p_name, const Node *p_except) const {
	// p_except lets a child keep or reuse its own current name without clashing with itself.
	return std::any_of(children.begin(), children.end(),
			[&](const Node *p_child) { return p_child != p_except && p_child->name == p_name; });
}

// Readable: "Name", then "Name2", "Name3", ... (a trailing number counts on: "7" → "8").
// Otherwise a taken or empty name becomes "@Class@n" with a process-wide serial n.
StringName Node::unique_child_name(const Node *p_child, const StringName &p_wanted, bool p_readable) const {
	if (p_readable) {
		// An empty wanted name falls back to the class name.
		const StringName wanted = p_wanted.is_empty() ? StringName(p_child->get_class()) : p_wanted;
		if (!has_child_named(wanted, p_child)) {
			return wanted;
		}
		const String text(wanted);
		int64_t digits_start = text.length();
		while (digits_start > 0 && is_digit(text[digits_start - 1])) {
			--digits_start;
		}
		const String stem = text.left(digits_start);
		// Without trailing digits the count starts at 1, so the first try is 2. "Item7" starts at
		// 7 and tries "Item8", then "Item9", and so on until a name is free.
		int64_t number = digits_start < text.length() ? text.substr(digits_start).to_int() : 1;
		while (true) {
			++number;
			const StringName attempt(stem + String::num_int64(number));
			if (!has_child_named(attempt, p_child)) {
				return attempt;
			}
		}
	}
	if (!p_wanted.is_empty() && !has_child_named(p_wanted, p_child)) {
		return p_wanted;
	}
	// A Node that takes the first serial becomes "@Node@2".
	return StringName("@" + p_child->get_class() + "@" + String::num_uint64(next_generated_name_serial()));
}

void Node::set_name(const String &p_name) {
	// Forbidden characters are replaced first, so "a/b" is stored as "a_b".
	const String valid = valid_node_name(p_name);
	ERR_FAIL_COND_MSG(valid.is_empty(), "Node name cannot be empty.");
	// The comparison comes before the uniqueness step, so renaming a node to its current name
	// emits no signal.
	if (name == StringName(valid)) {
		return;
	}
	// Under a parent the name is made unique in readable form, so taking a sibling's "Enemy"
	// yields "Enemy2".
	name = parent != nullptr ? parent->unique_child_name(this, valid, true) : StringName(valid);
	emit_signal("renamed");
}

NodePath Node::get_path() const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree(), NodePath(), "Cannot get path of node as it is not in a scene tree.");
	String path;
	// Walks up to the topmost node, which leads the path: a root named root with a child Main
	// gives "/root/Main".
	for (const Node *node = this; node != nullptr; node = node->parent) {
		path = "/" + String(node->name) + path;
	}
	return NodePath(path);
}

String Node::describe() const {
	if (is_inside_tree()) {
		return String(get_path());
	}
	// Outside a tree there is no path, so the name describes the node, or the class name when the
	// name is empty.
	return name.is_empty() ? get_class() : String(name);
}

Node *Node::get_node_or_null(const NodePath &p_path) const {
	ERR_FAIL_COND_V_MSG(!is_inside_tree() && p_path.is_absolute(), nullptr,
			"Can't use get_node() with absolute paths from outside the active scene tree.");
	if (p_path.is_empty()) {
		return nullptr;
	}
	Node *current = nullptr;
	Node *top = nullptr;
	// An absolute path starts at the topmost ancestor with no current node yet; a relative path
	// starts at this node.
	if (p_path.is_absolute()) {
		top = const_cast<Node *>(this);
		while (top->parent != nullptr) {
			top = top->parent;
		}
	} else {
		current = const_cast<Node *>(this);
	}
	for (int64_t i = 0; i < p_path.get_name_count(); ++i) {
		const StringName segment = p_path.get_name(i);
		if (segment == ".") {
			continue;
		}
		if (segment == "..") {
			// Going up from the top node, or before the first name of an absolute path, fails.
			if (current == nullptr || current->parent == nullptr) {
				return nullptr;
			}
			current = current->parent;
			continue;
		}
		if (current == nullptr) {
			// The first name of an absolute path names the root itself.
			if (segment != top->name) {
				return nullptr;
			}
			current = top;
			continue;
		}
		// Internal children are searched too, and the first child with that name wins.
		const auto found = std::find_if(current->children.begin(), current->children.end(),
				[&](const Node *p_child) { return p_child->name == segment; });
		if (found == current->children.end()) {
			return nullptr;
		}
		current = *found;
	}
	return current;
}

Node *Node::get_node_internal(const NodePath &p_path) const {
	Node *node = get_node_or_null(p_path);
	if (node == nullptr) [[unlikely]] {
		// Reports which kind of path failed and where it started from; like get_node_or_null, it
		// returns null.
		if (p_path.is_absolute()) {
			ERR_FAIL_V_MSG(nullptr, "Node not found: \"" + String(p_path) + "\" (absolute path attempted from \"" + describe() + "\").");
		}
		ERR_FAIL_V_MSG(nullptr, "Node not found: \"" + String(p_path) + "\" (relative to \"" + describe() + "\").");
	}
	return node;
}

bool Node::has_node(const NodePath &p_path) const {
	return get_node_or_null(p_path) != nullptr;
}

Viewport *Node::get_viewport() const {
	// Outside a tree there is no viewport even if an ancestor is one; the search includes this
	// node itself.
	if (tree == nullptr) {
		return nullptr;
	}
	for (Node *node = const_cast<Node *>(this); node != nullptr; node = node->parent) {
		if (Viewport *viewport = Object::cast_to<Viewport>(node)) {
			return viewport;
		}
	}
	return nullptr;
}

Window *Node::get_window() const {
	// Same climb as get_viewport, stopping at the nearest Window.
	if (tree == nullptr) {
		return nullptr;
	}
	for (Node *node = const_cast<Node *>(this); node != nullptr; node = node->parent) {
		if (Window *window = Object::cast_to<Window>(node)) {
			return window;
		}
	}
	return nullptr;
}

void Node::notification(int p_what, bool p_reversed) {
	// The reversed order, used for EXIT_TREE, runs the extension handler before the class's own
	// handler; otherwise the class's own handler goes first.
	if (p_reversed) {
		_standin_extension_notification(p_what, true);
		_standin_notification(p_what);
		return;
	}
	_standin_notification(p_what);
	_standin_extension_notification(p_what, false);
}

// Freeing.

void Node::queue_free() {
	// A node already queued is not queued a second time.
	if (queued_for_deletion) {
		return;
	}
	// A node outside any tree is queued on the main loop's tree, provided the main loop is a
	// SceneTree.
	SceneTree *target = tree != nullptr ? tree : Object::cast_to<SceneTree>(Engine::get_singleton()->get_main_loop());
	ERR_FAIL_NULL_MSG(target, "Can't queue free a node when no SceneTree is available.");
	queued_for_deletion = true;
	standin::SceneTreeAccess::queue_delete(target, this);
}

double Node::get_process_delta_time() const {
	// Zero outside a tree.
	return tree != nullptr ? standin::SceneTreeAccess::get_process_delta(tree) : 0.0;
}

double Node::get_physics_process_delta_time() const {
	return tree != nullptr ? standin::SceneTreeAccess::get_physics_delta(tree) : 0.0;
}

void Node::set_owner(Node *p_owner) {
	if (p_owner == nullptr) {
		owner = ObjectID();
		return;
	}
	ERR_FAIL_COND_MSG(!p_owner->is_ancestor_of(this), "Invalid owner. Owner must be an ancestor in the tree.");
	// Stored as an ObjectID, so a freed owner reads back as null from get_owner.
	owner = ObjectID(p_owner->get_instance_id());
}

Node *Node::get_owner() const {
	return Object::cast_to<Node>(ObjectDB::get_instance(owner));
}

// Entering, readying and leaving the tree.

void Node::_standin_set_tree(SceneTree *p_tree) {
	// Only a parentless node may be handed a tree this way; a child follows its parent.
	ERR_FAIL_COND_MSG(parent != nullptr, "Only a node without a parent enters or leaves the tree on its own.");
	// Handing over the same tree again does nothing; a node moving between trees exits the old one
	// before it enters the new one.
	if (tree == p_tree) {
		return;
	}
	const ObjectID self(get_instance_id());
	if (tree != nullptr) {
		propagate_exit_tree();
	}
	// Exit callbacks may have freed the node, in which case entering and readying stop.
	if (p_tree != nullptr && is_alive(self, this)) {
		propagate_enter_tree(p_tree);
		if (is_alive(self, this) && tree == p_tree) {
			propagate_ready();
		}
	}
}

// Top-down. Children added by a node's own _enter_tree have entered already and are skipped.
void Node::propagate_enter_tree(SceneTree *p_tree) {
	const ObjectID self(get_instance_id());
	// Set before ENTER_TREE, so this node's callbacks already see the node inside the tree.
	tree = p_tree;
	notification(NOTIFICATION_ENTER_TREE);
	_enter_tree();
	// _enter_tree may free the node or make it leave again; in that case neither the signals nor
	// the children follow.
	if (!is_alive(self, this) || tree != p_tree) {
		return;
	}
	emit_signal("tree_entered");
	if (parent != nullptr) {
		parent->emit_signal("child_entered_tree", this);
	}
	// Children cannot be added, removed or moved under this node while they enter.
	++blocked;
	for (const standin::TrackedNode &child : standin::snapshot_children(this)) {
		if (child.is_alive() && child.node->parent == this && child.node->tree == nullptr) {
			child.node->propagate_enter_tree(p_tree);
		}
		// If entering a child freed this node, the loop stops at once.
		if (!is_alive(self, this)) {
			return;
		}
	}
	--blocked;
}

// Bottom-up; _ready at most once per node.
void Node::propagate_ready() {
	const ObjectID self(get_instance_id());
	// Set first: once blocked drops again, a child added to this node, even from _ready, is
	// readied at once by add_child.
	ready_notified = true;
	++blocked;
	for (const standin::TrackedNode &child : standin::snapshot_children(this)) {
		// Children ready before their parent, each one only if it is still attached here and in a
		// tree.
		if (child.is_alive() && child.node->parent == this && child.node->tree != nullptr) {
			child.node->propagate_ready();
		}
		if (!is_alive(self, this)) {
			return;
		}
	}
	--blocked;
	notification(NOTIFICATION_POST_ENTER_TREE);
	// POST_ENTER_TREE is sent on every pass, but _ready and READY come only while ready_first is
	// still set.
	if (!ready_first || tree == nullptr) {
		return;
	}
	ready_first = false;
	switch_on_overridden_processing();
	_ready();
	if (!is_alive(self, this)) {
		return;
	}
	notification(NOTIFICATION_READY);
	emit_signal("ready");
}

// Children first, last child first.
void Node::propagate_exit_tree() {
	const ObjectID self(get_instance_id());
	// Saved before the children exit, since tree is cleared only at the end.
	SceneTree *leaving = tree;
	++blocked;
	const std::vector<standin::TrackedNode> snapshot = standin::snapshot_children(this);
	for (auto child = snapshot.rbegin(); child != snapshot.rend(); ++child) {
		if (child->is_alive() && child->node->parent == this && child->node->tree != nullptr) {
			child->node->propagate_exit_tree();
		}
		if (!is_alive(self, this)) {
			return;
		}
	}
	--blocked;
	// _exit_tree runs after all children have left, while the node still reports being inside the
	// tree.
	_exit_tree();
	if (!is_alive(self, this)) {
		return;
	}
	emit_signal("tree_exiting");
	// Sent reversed, so extension handlers see the exit before the class's own handler does.
	notification(NOTIFICATION_EXIT_TREE, true);
	if (parent != nullptr) {
		parent->emit_signal("child_exiting_tree", this);
	}
	if (leaving != nullptr) {
		// The tree is told after the signals, while this node still counts as inside it.
		standin::SceneTreeAccess::node_removed(leaving, this);
	}
	// Cleared so that a later entry readies the node again, though _ready runs only while
	// ready_first is set.
	ready_notified = false;
	tree = nullptr;
	// Emitted after tree is null, so handlers find the node outside the tree.
	emit_signal("tree_exited");
}

// Engine nodes start with processing off; an extension class gets each kind switched on for
// the callbacks it overrides, just before its _ready (which may switch them off again).
void Node::switch_on_overridden_processing() {
	// Each bit of the class's override mask switches on one kind of processing.
	const uint32_t overridden = ClassDB::get_virtual_override_mask(_standin_class_name());
	if ((overridden & standin::VIRTUAL_PROCESS) != 0) {
		set_process(true);
	}
	if ((overridden & standin::VIRTUAL_PHYSICS_PROCESS) != 0) {
		set_physics_process(true);
	}
	if ((overridden & standin::VIRTUAL_INPUT) != 0) {
		set_process_input(true);
	}
	if ((overridden & standin::VIRTUAL_SHORTCUT_INPUT) != 0) {
		set_process_shortcut_input(true);
	}
	if ((overridden & standin::VIRTUAL_UNHANDLED_INPUT) != 0) {
		set_process_unhandled_input(true);
	}
	if ((overridden & standin::VIRTUAL_UNHANDLED_KEY_INPUT) != 0) {
		set_process_unhandled_key_input(true);
	}
}

void Node::_bind_methods() {
	// The trailing values are the defaults for script calls that leave out force_readable_name and
	// internal.
	ClassDB::bind_method(D_METHOD("add_child", "node", "force_readable_name", "internal"), &Node::add_child, false,
			INTERNAL_MODE_DISABLED);
	ClassDB::bind_method(D_METHOD("remove_child", "node"), &Node::remove_child);
	ClassDB::bind_method(D_METHOD("move_child", "child_node", "to_index"), &Node::move_child);
	ClassDB::bind_method(D_METHOD("get_child_count", "include_internal"), &Node::get_child_count, false);
	ClassDB::bind_method(D_METHOD("get_child", "idx", "include_internal"), &Node::get_child, false);
	ClassDB::bind_method(D_METHOD("get_children", "include_internal"), &Node::get_children, false);
	ClassDB::bind_method(D_METHOD("get_index", "include_internal"), &Node::get_index, false);
	ClassDB::bind_method(D_METHOD("get_parent"), &Node::get_parent);
	ClassDB::bind_method(D_METHOD("is_ancestor_of", "node"), &Node::is_ancestor_of);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &Node::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Node::get_name);
	ClassDB::bind_method(D_METHOD("get_path"), &Node::get_path);
	// A script's get_node reports a path that is not found as an error, while get_node_or_null
	// returns null quietly.
	ClassDB::bind_method(D_METHOD("get_node", "path"), &Node::get_node_internal);
	ClassDB::bind_method(D_METHOD("get_node_or_null", "path"), &Node::get_node_or_null);
	ClassDB::bind_method(D_METHOD("has_node", "path"), &Node::has_node);
	ClassDB::bind_method(D_METHOD("is_inside_tree"), &Node::is_inside_tree);
	ClassDB::bind_method(D_METHOD("get_tree"), &Node::get_tree);
	ClassDB::bind_method(D_METHOD("get_viewport"), &Node::get_viewport);
	ClassDB::bind_method(D_METHOD("get_window"), &Node::get_window);
	ClassDB::bind_method(D_METHOD("queue_free"), &Node::queue_free);
	ClassDB::bind_method(D_METHOD("is_queued_for_deletion"), &Node::is_queued_for_deletion);
	ClassDB::bind_method(D_METHOD("set_process", "enable"), &Node::set_process);
	ClassDB::bind_method(D_METHOD("is_processing"), &Node::is_processing);
	ClassDB::bind_method(D_METHOD("set_physics_process", "enable"), &Node::set_physics_process);
	ClassDB::bind_method(D_METHOD("is_physics_processing"), &Node::is_physics_processing);
	ClassDB::bind_method(D_METHOD("set_process_input", "enable"), &Node::set_process_input);
	ClassDB::bind_method(D_METHOD("is_processing_input"), &Node::is_processing_input);
	ClassDB::bind_method(D_METHOD("set_process_shortcut_input", "enable"), &Node::set_process_shortcut_input);
	ClassDB::bind_method(D_METHOD("is_processing_shortcut_input"), &Node::is_processing_shortcut_input);
	ClassDB::bind_method(D_METHOD("set_process_unhandled_input", "enable"), &Node::set_process_unhandled_input);
	ClassDB::bind_method(D_METHOD("set_process_unhandled_key_input", "enable"), &Node::set_process_unhandled_key_input);
	ClassDB::bind_method(D_METHOD("is_processing_unhandled_key_input"), &Node::is_processing_unhandled_key_input);
	ClassDB::bind_method(D_METHOD("is_processing_unhandled_input"), &Node::is_processing_unhandled_input);
	ClassDB::bind_method(D_METHOD("set_process_internal", "enable"), &Node::set_process_internal);
	ClassDB::bind_method(D_METHOD("is_processing_internal"), &Node::is_processing_internal);
	ClassDB::bind_method(D_METHOD("set_physics_process_internal", "enable"), &Node::set_physics_process_internal);
	ClassDB::bind_method(D_METHOD("is_physics_processing_internal"), &Node::is_physics_processing_internal);
	ClassDB::bind_method(D_METHOD("get_process_delta_time"), &Node::get_process_delta_time);
	ClassDB::bind_method(D_METHOD("get_physics_process_delta_time"), &Node::get_physics_process_delta_time);
	ClassDB::bind_method(D_METHOD("is_node_ready"), &Node::is_node_ready);
	ClassDB::bind_method(D_METHOD("request_ready"), &Node::request_ready);
	ClassDB::bind_method(D_METHOD("set_scene_file_path", "scene_file_path"), &Node::set_scene_file_path);
	ClassDB::bind_method(D_METHOD("get_scene_file_path"), &Node::get_scene_file_path);
	ClassDB::bind_method(D_METHOD("set_owner", "owner"), &Node::set_owner);
	ClassDB::bind_method(D_METHOD("get_owner"), &Node::get_owner);

	// name and scene_file_path are shown in the editor and go through their setters.
	ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "name", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR), "set_name", "get_name");
	ADD_PROPERTY(PropertyInfo(Variant::STRING, "scene_file_path", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR),
			"set_scene_file_path", "get_scene_file_path");

	ADD_SIGNAL(MethodInfo("ready"));
	ADD_SIGNAL(MethodInfo("renamed"));
	ADD_SIGNAL(MethodInfo("tree_entered"));
	ADD_SIGNAL(MethodInfo("tree_exiting"));
	ADD_SIGNAL(MethodInfo("tree_exited"));
	ADD_SIGNAL(MethodInfo("child_entered_tree", PropertyInfo(Variant::OBJECT, "node")));
	ADD_SIGNAL(MethodInfo("child_exiting_tree", PropertyInfo(Variant::OBJECT, "node")));
}

} // namespace godot
