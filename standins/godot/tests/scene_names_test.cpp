/*
 * Checks node naming and path lookup: how add_child and set_name keep sibling names unique, how
 * relative, parent and absolute paths resolve, and which lookups log engine errors. The fixture
 * adds a helper that creates a named node under a parent and one that reads a node's name as a
 * std::string. Errors are counted through the engine's error log.
 */
#include "scene_test_nodes.hpp"

#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>

#include <gtest/gtest.h>

using namespace godot;
using namespace scene_test;

namespace {

class SceneNamesTest : public SceneTest {
protected:
	// p_readable is passed as add_child's second argument; when it is true, a taken name is
	// counted on instead of being replaced by the "@Class@n" form.
	Node *add_named(Node *p_parent, const char *p_name, bool p_readable = false) {
		Node *node = make_named<Node>(p_name);
		p_parent->add_child(node, p_readable);
		return node;
	}
	static std::string name_of(const Node *p_node) { return text_of(p_node->get_name()); }
};

// Sibling names stay unique. add_child replaces a taken name with "@Class@n" (n a process-wide
// serial); set_name and add_child(node, true) count on: "Spear" → "Spear2", "7" → "8".
TEST_F(SceneNamesTest, TakenNamesAreReplacedByTheDocumentedRule) {
	Node *parent = engine.add_to_root(make_named<Node>("Parent"));
	add_named(parent, "Spear");
	add_named(parent, "7");
	add_named(parent, "Enemy9");

	// Spear is taken and the add is not readable, so the node gets the serial form; only the
	// prefix is checked because the serial is process-wide.
	EXPECT_TRUE(name_of(add_named(parent, "Spear")).starts_with("@Node@"));
	EXPECT_EQ(name_of(add_named(parent, "Spear", true)), "Spear2");
	EXPECT_EQ(name_of(add_named(parent, "Spear", true)), "Spear3");
	// The trailing digits are read as a number and incremented: Enemy9 becomes Enemy10, not
	// Enemy91.
	EXPECT_EQ(name_of(add_named(parent, "Enemy9", true)), "Enemy10");
	Node *renamed = add_named(parent, "Other");
	// 7 is taken by a sibling, so the rename counts on to 8; renaming back to Other then works
	// because this node gave up Other when it became 8.
	renamed->set_name("7");
	EXPECT_EQ(name_of(renamed), "8");
	renamed->set_name("Other");
	EXPECT_EQ(name_of(renamed), "Other");
	Node *unnamed = memnew(Node);
	parent->add_child(unnamed);
	EXPECT_TRUE(name_of(unnamed).starts_with("@Node@"));
	// Each of the characters / . : @ is replaced by an underscore.
	EXPECT_EQ(name_of(add_named(parent, "a/b.c:d@e")), "a_b_c_d_e");
}

struct LookupCase {
	const char *path;
	const char *expected; // name of the node found, nullptr for a miss
};

TEST_F(SceneNamesTest, GetNodeResolvesRelativeParentAndAbsolutePaths) {
	Node *main = engine.add_to_root(make_named<Node>("Main"));
	Node *row = add_named(main, "Row");
	add_named(add_named(row, "MicToggleContainer"), "MicToggle");
	add_named(main, "5");

	// Every path is resolved from Row at /root/Main/Row: "." is Row itself and each ".." climbs
	// one parent. /Main misses because an absolute path must begin with root, and ../../.. climbs
	// past the root.
	const LookupCase cases[] = {
		{ "MicToggleContainer", "MicToggleContainer" },
		{ "MicToggleContainer/MicToggle", "MicToggle" },
		{ ".", "Row" },
		{ "..", "Main" },
		{ "../5", "5" },
		{ "./MicToggleContainer/../..", "Main" },
		{ "/root", "root" },
		{ "/root/Main/Row/MicToggleContainer/MicToggle", "MicToggle" },
		{ "Missing", nullptr },
		{ "MicToggleContainer/Missing", nullptr },
		{ "/Main", nullptr },
		{ "../../..", nullptr },
	};
	for (const LookupCase &lookup : cases) {
		SCOPED_TRACE(lookup.path);
		const Node *found = row->get_node_or_null(lookup.path);
		if (lookup.expected == nullptr) {
			EXPECT_EQ(found, nullptr);
			// A miss must also make has_node return false.
			EXPECT_FALSE(row->has_node(lookup.path));
		} else {
			// ASSERT ends this case before name_of would dereference a null node.
			ASSERT_NE(found, nullptr);
			EXPECT_EQ(name_of(found), lookup.expected);
		}
	}
	EXPECT_EQ(engine.count_engine_errors(""), 0u) << "get_node_or_null and has_node are silent";
}

TEST_F(SceneNamesTest, GetNodeMissPrintsAnErrorAndATypeMismatchGivesNull) {
	Node *main = engine.add_to_root(make_named<Node>("Main"));
	add_named(main, "Plain");

	EXPECT_EQ(main->get_node<Node>("Missing"), nullptr);
	EXPECT_EQ(main->get_node<Node>("/root/Missing"), nullptr);
	// Asking for a Timer where Plain is a plain Node returns null without logging, so only the two
	// misses above count as errors.
	EXPECT_EQ(main->get_node<Timer>("Plain"), nullptr);
	EXPECT_NE(main->get_node<Node>("Plain"), nullptr);

	const std::vector<std::string> errors = engine.engine_errors();
	ASSERT_EQ(errors.size(), 2u);
	// The message quotes the path and the searching node's absolute path, and says whether the
	// lookup was relative or absolute.
	EXPECT_EQ(errors[0], "Node not found: \"Missing\" (relative to \"/root/Main\").");
	EXPECT_EQ(errors[1], "Node not found: \"/root/Missing\" (absolute path attempted from \"/root/Main\").");
}

TEST_F(SceneNamesTest, PathsExistOnlyInsideTheTree) {
	Node *main = engine.add_to_root(make_named<Node>("Main"));
	Node *child = add_named(main, "Child");
	EXPECT_EQ(String(child->get_path()), String("/root/Main/Child"));

	Node *outside = make_named<Node>("Outside");
	// A node outside the tree has an empty path, and an absolute lookup from it fails; together
	// these log errors that match the two phrases below, one each.
	EXPECT_TRUE(outside->get_path().is_empty());
	EXPECT_EQ(outside->get_node_or_null("/root/Main"), nullptr);
	EXPECT_EQ(engine.count_engine_errors("not in a scene tree"), 1u);
	EXPECT_EQ(engine.count_engine_errors("absolute paths from outside the active scene tree"), 1u);
	memdelete(outside);
}

} // namespace
