/*
 * Checks screen switching on the scene tree: old root children are queued for freeing while the
 * next screen is added and made current, and the following frame frees them. The fixture's
 * switch_to spares the node held in the service field. The parameterized CurrentSceneTest covers
 * which changes to the tree keep or drop the current scene, and how many engine errors each one
 * logs.
 */
#include "scene_test_nodes.hpp"

#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace godot;
using namespace scene_test;

namespace {

// Lists the root's children by name in child order, so whole layouts can be compared.
std::vector<std::string> root_child_names(Window *p_root) {
	std::vector<std::string> names;
	for (int32_t i = 0; i < p_root->get_child_count(); ++i) {
		names.push_back(String(p_root->get_child(i)->get_name()).utf8().get_data());
	}
	return names;
}

class SceneSwitchingTest : public SceneTest {
protected:
	// What a screen switch does: queue every root child but the service node, in child order,
	// then put the next screen in as the current scene.
	void switch_to(Node *p_next) {
		Window *root = engine.root();
		// Collects the leaving nodes before queueing any, so the index loop reads a child list
		// that no queue_free call has touched.
		std::vector<Node *> leaving;
		for (int32_t i = 0; i < root->get_child_count(); ++i) {
			// While service is still nullptr, every root child is queued.
			if (root->get_child(i) != service) {
				leaving.push_back(root->get_child(i));
			}
		}
		for (Node *node : leaving) {
			node->queue_free();
		}
		// The old nodes stay until the next flush, so after this call the root holds them and the
		// next screen together.
		root->add_child(p_next);
		engine.tree()->set_current_scene(p_next);
	}

	// Set by the test before its first switch_to.
	TreeProbe *service = nullptr;
};

TEST_F(SceneSwitchingTest, EachSwitchFreesTheLeftNodesInQueueOrderAndKeepsTheServiceNode) {
	service = make_named<TreeProbe>("Service");
	TreeProbe *home = make_named<TreeProbe>("Home");
	// Service is booted as an autoload, so it comes before Home under the root.
	engine.boot({ service }, home);
	engine.add_to_root(make_named<TreeProbe>("Soldier"));
	// Late sits under Service, so switch_to does not queue it.
	service->add_child(make_named<TreeProbe>("Late"));
	// A node queued while the queue is being flushed is freed in the same flush, after the others.
	home->on_exit = [this](TreeProbe *) { service->get_node<Node>("Late")->queue_free(); };
	journal().clear();

	Node *loading = make_named<Node>("Loading");
	switch_to(loading);
	EXPECT_EQ(engine.tree()->get_current_scene(), loading);
	// Right after the switch the old nodes are still children, and Loading was appended after
	// them.
	EXPECT_EQ(root_child_names(engine.root()), (std::vector<std::string>{ "Service", "Home", "Soldier", "Loading" }));

	engine.process_frames(1);
	// Home and Soldier exit in queue order; Late, queued from Home's exit during the flush, exits
	// last in that same flush.
	EXPECT_EQ(journal(), (Journal{ "exit Home", "exit Soldier", "exit Late" }));
	EXPECT_EQ(root_child_names(engine.root()), (std::vector<std::string>{ "Service", "Loading" }));
	EXPECT_EQ(engine.tree()->get_current_scene(), loading);

	Node *lobby = make_named<Node>("Lobby");
	switch_to(lobby);
	engine.process_frames(1);
	EXPECT_EQ(root_child_names(engine.root()), (std::vector<std::string>{ "Service", "Lobby" }));
	EXPECT_EQ(engine.tree()->get_current_scene(), lobby);
	EXPECT_EQ(engine.count_engine_errors(""), 0u);
}

struct CurrentSceneCase {
	const char *name;
	// Applies the change, given the tree, the current scene and one of its root siblings.
	void (*change)(SceneTree *p_tree, Node *p_current, Node *p_sibling);
	bool stays_current;
	// Number of engine errors expected after the change and one frame.
	size_t errors;
};

// gtest calls this to print a case by its name instead of its raw bytes.
void PrintTo(const CurrentSceneCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class CurrentSceneTest : public SceneTest, public ::testing::WithParamInterface<CurrentSceneCase> {};

TEST_P(CurrentSceneTest, KeepsOrDropsTheCurrentScene) {
	Node *current = make_named<Node>("Current");
	engine.boot({}, current);
	Node *sibling = engine.add_to_root(make_named<Node>("Sibling"));

	GetParam().change(engine.tree(), current, sibling);
	engine.process_frames(1);

	EXPECT_EQ(engine.tree()->get_current_scene(), GetParam().stays_current ? current : nullptr);
	EXPECT_EQ(engine.count_engine_errors(""), GetParam().errors);
	// Current is deleted here only if the change left it without a parent.
	if (current->get_parent() == nullptr) {
		memdelete(current);
	}
}

INSTANTIATE_TEST_SUITE_P(Changes, CurrentSceneTest,
		::testing::Values(
				CurrentSceneCase{ "RemovedFromTheRoot",
						[](SceneTree *p_tree, Node *p_current, Node *) { p_tree->get_root()->remove_child(p_current); }, false, 0 },
				CurrentSceneCase{ "RemovedAndAddedAgain",
						[](SceneTree *p_tree, Node *p_current, Node *) {
							p_tree->get_root()->remove_child(p_current);
							// Adding it back does not make it current again, because removing it
							// already dropped it.
							p_tree->get_root()->add_child(p_current);
						},
						false, 0 },
				CurrentSceneCase{ "SiblingFreed", [](SceneTree *, Node *, Node *p_sibling) { p_sibling->queue_free(); }, true, 0 },
				CurrentSceneCase{ "NodeOutsideTheRootRefused",
						[](SceneTree *p_tree, Node *, Node *p_sibling) {
							Node *nested = make_named<Node>("Nested");
							p_sibling->add_child(nested);
							// Nested is not a direct child of the root, so set_current_scene
							// refuses it and logs one error, and Current stays.
							p_tree->set_current_scene(nested);
						},
						true, 1 }),
		[](const ::testing::TestParamInfo<CurrentSceneCase> &p_info) { return std::string(p_info.param.name); });

} // namespace
