/*
 * Checks the order of tree callbacks: _enter_tree runs top-down, _ready bottom-up, and _exit_tree
 * children first with the last child first, along with how booting, re-entering and adding
 * children inside a callback change that order. It also checks which add_child and move_child
 * calls are refused, and how internal children are counted and indexed. Probe nodes write "enter",
 * "ready" and "exit" lines with their names to the shared journal for the order checks.
 */
#include "scene_test_nodes.hpp"

#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;
using namespace scene_test;

namespace {

class SceneTreeOrderTest : public SceneTest {};

TEST_F(SceneTreeOrderTest, EnterTopDownReadyBottomUpExitChildrenFirstLastChildFirst) {
	TreeProbe *a = make_named<TreeProbe>("A");
	TreeProbe *b = make_named<TreeProbe>("B");
	// Builds A with children B and D, and C under B, all outside the tree, so nothing is recorded
	// yet.
	b->add_child(make_named<TreeProbe>("C"));
	a->add_child(b);
	a->add_child(make_named<TreeProbe>("D"));

	engine.add_to_root(a);
	// Enter is pre-order A, B, C, D; ready is post-order, with children in child order before
	// their parent.
	EXPECT_EQ(journal(), (Journal{ "enter A", "enter B", "enter C", "enter D", "ready C", "ready B", "ready D", "ready A" }));

	journal().clear();
	engine.root()->remove_child(a);
	// Exit visits the last child first, and each child's subtree before its parent.
	EXPECT_EQ(journal(), (Journal{ "exit D", "exit C", "exit B", "exit A" }));
	// A was removed but not freed, so the test deletes the subtree.
	memdelete(a);
}

// Autoloads and the main scene join the root before it enters: every _enter_tree runs before
// any _ready, and absolute paths find siblings that have not entered yet.
TEST_F(SceneTreeOrderTest, BootEntersEveryNodeBeforeAnyReady) {
	TreeProbe *first = make_named<TreeProbe>("Coordinator");
	TreeProbe *second = make_named<TreeProbe>("SignalCarrier");
	TreeProbe *main = make_named<TreeProbe>("Main");
	main->add_child(make_named<TreeProbe>("Child"));
	bool found_later_sibling = false;
	first->on_enter = [&](TreeProbe *p_self) {
		Node *carrier = p_self->get_node_or_null("/root/SignalCarrier");
		// SignalCarrier is already under the root when Coordinator enters, but it is not inside
		// the tree yet.
		found_later_sibling = carrier != nullptr && !carrier->is_inside_tree();
	};

	engine.boot({ first, second }, main);

	EXPECT_TRUE(found_later_sibling);
	EXPECT_EQ(journal(), (Journal{ "enter Coordinator", "enter SignalCarrier", "enter Main", "enter Child", "ready Coordinator", "ready SignalCarrier", "ready Child", "ready Main" }));
	EXPECT_EQ(engine.tree()->get_current_scene(), main);
	EXPECT_EQ(engine.count_engine_errors(""), 0u);
}

TEST_F(SceneTreeOrderTest, ReadyRunsOncePerNodeWhateverTheEntries) {
	TreeProbe *node = engine.add_to_root(make_named<TreeProbe>("Again"));
	engine.root()->remove_child(node);
	// Re-adding enters the node again but does not ready it a second time.
	engine.root()->add_child(node);
	EXPECT_EQ(node->enter_count, 2);
	EXPECT_EQ(node->ready_count, 1);
	EXPECT_TRUE(node->is_node_ready());
}

TEST_F(SceneTreeOrderTest, ChildOfAParentOutsideTheTreeWaitsForTheParent) {
	engine.boot({}, nullptr);
	TreeProbe *parent = make_named<TreeProbe>("Parent");
	parent->add_child(make_named<TreeProbe>("Child"));
	// Adding to a parent outside the tree runs no callbacks.
	EXPECT_TRUE(journal().empty());

	engine.root()->add_child(parent);
	EXPECT_EQ(journal(), (Journal{ "enter Parent", "enter Child", "ready Child", "ready Parent" }));
}

TEST_F(SceneTreeOrderTest, ChildrenAddedInEnterTreeEnterOnceAndReadyBeforeTheParent) {
	TreeProbe *screen = make_named<TreeProbe>("Screen");
	screen->add_child(make_named<TreeProbe>("Monitor"));
	// Soldier is appended after Monitor but added while Screen is entering, so it enters at once,
	// before Monitor; readying follows child order with Monitor first, and neither child enters
	// twice.
	screen->on_enter = [](TreeProbe *p_self) { p_self->add_child(make_named<TreeProbe>("Soldier")); };

	engine.add_to_root(screen);
	EXPECT_EQ(journal(), (Journal{ "enter Screen", "enter Soldier", "enter Monitor", "ready Monitor", "ready Soldier", "ready Screen" }));
}

// A node iterating its children to ready them refuses new children; another node (the root
// here, not busy outside its own propagation) takes one at once and readies it inside add_child.
TEST_F(SceneTreeOrderTest, BusyParentRefusesChildrenOthersTakeThemAtOnce) {
	TreeProbe *parent = make_named<TreeProbe>("Parent");
	TreeProbe *child = make_named<TreeProbe>("Child");
	parent->add_child(child);
	TreeProbe *refused = make_named<TreeProbe>("Refused");
	child->on_ready = [&](TreeProbe *p_self) {
		// Parent is busy readying its children, so this add is refused with an error and Refused
		// stays without a parent.
		p_self->get_parent()->add_child(refused);
		// The root takes Elsewhere at once and readies it inside this call, before Parent's own
		// ready.
		p_self->get_tree()->get_root()->add_child(make_named<TreeProbe>("Elsewhere"));
	};

	engine.add_to_root(parent);

	EXPECT_EQ(refused->get_parent(), nullptr);
	EXPECT_EQ(engine.count_engine_errors("Parent node is busy setting up children"), 1u);
	EXPECT_EQ(journal(), (Journal{ "enter Parent", "enter Child", "ready Child", "enter Elsewhere", "ready Elsewhere", "ready Parent" }));
	// Refused never got a parent, so the test deletes it.
	memdelete(refused);
}

TEST_F(SceneTreeOrderTest, AddChildRefusesNodesThatCannotGoThere) {
	Node *node = engine.add_to_root(make_named<Node>("Node"));
	Node *child = make_named<Node>("Child");
	node->add_child(child);

	node->add_child(node);
	// child already has node as its parent, so this is refused.
	engine.root()->add_child(child);
	// node already has the root as its parent, so this is also refused; neither parent link
	// changes.
	child->add_child(node);

	EXPECT_EQ(engine.count_engine_errors("to itself"), 1u);
	EXPECT_EQ(engine.count_engine_errors("already has a parent"), 2u);
	EXPECT_EQ(child->get_parent(), node);
	EXPECT_EQ(node->get_parent(), engine.root());
}

TEST_F(SceneTreeOrderTest, InternalChildrenAreCountedOnlyOnRequest) {
	Node *parent = engine.add_to_root(make_named<Node>("Parent"));
	Node *front = make_named<Node>("Front");
	Node *back = make_named<Node>("Back");
	Node *plain = make_named<Node>("Plain");
	// Back and Front are internal, and Plain is the only ordinary child.
	parent->add_child(back, false, Node::INTERNAL_MODE_BACK);
	parent->add_child(plain);
	parent->add_child(front, false, Node::INTERNAL_MODE_FRONT);

	EXPECT_EQ(parent->get_child_count(), 1);
	EXPECT_EQ(parent->get_child(0), plain);
	// A negative index counts back from the end of the ordinary children.
	EXPECT_EQ(parent->get_child(-1), plain);
	ASSERT_EQ(parent->get_child_count(true), 3);
	// With internal children included, the order is front, ordinary, back, whatever order they
	// were added in.
	EXPECT_EQ(parent->get_child(0, true), front);
	EXPECT_EQ(parent->get_child(2, true), back);
	EXPECT_EQ(parent->get_children().size(), 1);
	// Index 1 is past the single ordinary child, so it returns null and logs one out of bounds
	// error.
	EXPECT_EQ(parent->get_child(1), nullptr);
	EXPECT_EQ(engine.count_engine_errors("out of bounds"), 1u);
}

} // namespace

namespace {

// Names all children in order, internal ones included, so the checks can see that Front and Back
// stay in place.
std::vector<std::string> child_names(const Node *p_parent) {
	std::vector<std::string> names;
	for (int32_t i = 0; i < p_parent->get_child_count(true); ++i) {
		names.push_back(String(p_parent->get_child(i, true)->get_name()).utf8().get_data());
	}
	return names;
}

} // namespace

// move_child reorders in place: no exit, enter or ready; an internal child stays among its kind,
// and an index outside the child's range is the engine's error.
TEST_F(SceneTreeOrderTest, MoveChildReordersWithoutLeavingTheTree) {
	TreeProbe *parent = engine.add_to_root(make_named<TreeProbe>("P"));
	for (const char *name : { "A", "B", "C", "D" }) {
		parent->add_child(make_named<TreeProbe>(name));
	}
	parent->add_child(make_named<TreeProbe>("Front"), false, Node::INTERNAL_MODE_FRONT);
	parent->add_child(make_named<TreeProbe>("Back"), false, Node::INTERNAL_MODE_BACK);
	Node *a = parent->get_child(0);
	Node *d = parent->get_child(3);
	journal().clear();

	// Indexes count only ordinary children, so index 0 puts D first among them, just after the
	// internal Front.
	parent->move_child(d, 0);
	EXPECT_EQ(child_names(parent), (std::vector<std::string>{ "Front", "D", "A", "B", "C", "Back" }));
	parent->move_child(d, 4); // one past the end: the last place
	EXPECT_EQ(child_names(parent), (std::vector<std::string>{ "Front", "A", "B", "C", "D", "Back" }));
	// -2 counts back from four ordinary children to index 2: once A is taken out of A, B, C, D, it
	// goes between C and D.
	parent->move_child(a, -2);
	EXPECT_EQ(child_names(parent), (std::vector<std::string>{ "Front", "B", "C", "A", "D", "Back" }));
	EXPECT_EQ(a->get_index(), 2);
	EXPECT_TRUE(journal().empty()) << "no node left the tree";
	EXPECT_EQ(engine.count_engine_errors(""), 0u);

	// Four ordinary children accept indexes 0 to 4, so 5 is refused.
	parent->move_child(a, 5);
	EXPECT_EQ(engine.count_engine_errors("Invalid new child index: 5."), 1u);
	// Front is the only front internal child, so index 1 is outside the range of its kind.
	parent->move_child(parent->get_child(0, true), 1);
	EXPECT_EQ(engine.count_engine_errors("Invalid new child index: 1. Child is internal."), 1u);
	TreeProbe *stranger = engine.add_to_root(make_named<TreeProbe>("Stranger"));
	// Stranger's parent is the root, so P refuses to move it.
	parent->move_child(stranger, 0);
	EXPECT_EQ(engine.count_engine_errors("Child is not a child of this node."), 1u);
	// None of the refused moves changed the order.
	EXPECT_EQ(child_names(parent), (std::vector<std::string>{ "Front", "B", "C", "A", "D", "Back" }));
}
