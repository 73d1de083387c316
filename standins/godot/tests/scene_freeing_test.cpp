/*
 * Checks how nodes are destroyed: queue_free defers deletion to a flush inside the next process
 * frame, memdelete removes and frees at once, and shutdown tears down the whole tree. Probe nodes
 * write lines such as "exit B" to the shared journal, and most tests clear it after setup so that
 * only the freeing shows. Freed objects are detected by instance id through ObjectDB, not by
 * reading the old pointer. A node that a test takes out of the tree without freeing is deleted by
 * the test itself.
 */
#include "scene_test_nodes.hpp"

#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/callable_function.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using namespace godot;
using namespace scene_test;

namespace {

class SceneFreeingTest : public SceneTest {
protected:
	// Looks the id up in ObjectDB instead of dereferencing the node, so the check stays valid
	// after the object is gone; a null lookup means it was freed.
	static bool is_freed(uint64_t p_id) { return ObjectDB::get_instance(p_id) == nullptr; }
};

// B is queued twice but freed once, in the place of its first queue_free, so the flush exits B
// then A; until the frame runs, B is still under the root and marked for deletion.
TEST_F(SceneFreeingTest, QueueFreeFreesInQueueOrderOnceAndKeepsTheNodeUntilTheFlush) {
	TreeProbe *a = engine.add_to_root(make_named<TreeProbe>("A"));
	TreeProbe *b = engine.add_to_root(make_named<TreeProbe>("B"));
	// Drops the enter and ready lines from adding A and B, so the journal holds only what the
	// flush causes.
	journal().clear();

	b->queue_free();
	a->queue_free();
	b->queue_free();

	EXPECT_TRUE(b->is_queued_for_deletion());
	EXPECT_EQ(engine.root()->get_node_or_null("B"), b);
	EXPECT_TRUE(journal().empty());
	// One process frame is enough: the deletion queue is flushed within it.
	engine.process_frames(1);
	EXPECT_EQ(journal(), (Journal{ "exit B", "exit A" }));
	EXPECT_EQ(engine.root()->get_child_count(), 0);
}

TEST_F(SceneFreeingTest, QueueFreeWorksForNodesOutsideTheTree) {
	engine.boot({}, nullptr);
	TreeProbe *removed = engine.add_to_root(make_named<TreeProbe>("Removed"));
	// Taken out of the tree before being queued; its exit line comes from this removal, and the
	// later free adds no second exit.
	engine.root()->remove_child(removed);
	// A plain Node that never had a parent; it writes nothing to the journal, so only its id shows
	// that the flush freed it.
	Node *never_added = memnew(Node);
	const uint64_t removed_id = removed->get_instance_id();
	const uint64_t never_added_id = never_added->get_instance_id();

	removed->queue_free();
	never_added->queue_free();
	engine.process_frames(1);

	EXPECT_TRUE(is_freed(removed_id));
	EXPECT_TRUE(is_freed(never_added_id));
	// The journal was not cleared here, so it starts with the enter and ready lines from the first
	// add.
	EXPECT_EQ(journal(), (Journal{ "enter Removed", "ready Removed", "exit Removed" }));
}

// memdelete takes the node out of its parent (its subtree's _exit_tree overrides still run),
// then frees its children.
TEST_F(SceneFreeingTest, FreeingANodeInTheTreeLeavesTheParentThenFreesTheChildren) {
	TreeProbe *parent = engine.add_to_root(make_named<TreeProbe>("Parent"));
	TreeProbe *child = make_named<TreeProbe>("Child");
	parent->add_child(child);
	const uint64_t child_id = child->get_instance_id();
	journal().clear();

	// No frame runs; every check below already holds when memdelete returns.
	memdelete(parent);

	EXPECT_EQ(journal(), (Journal{ "exit Child", "exit Parent" }));
	EXPECT_EQ(engine.root()->get_child_count(), 0);
	EXPECT_TRUE(is_freed(child_id));
}

TEST_F(SceneFreeingTest, RemoveChildDuringASignalRunsExitTreeInsideTheEmission) {
	TreeProbe *emitter = engine.add_to_root(make_named<TreeProbe>("Emitter"));
	TreeProbe *enemy = engine.add_to_root(make_named<TreeProbe>("Enemy"));
	emitter->add_user_signal(MethodInfo("enemy_died"));
	// The handler removes Enemy from the root while the signal is being emitted; it captures enemy
	// by reference, which stays valid because Enemy is only removed, not freed.
	const Callable remove_enemy = standin::make_function_callable(
			[&](const Variant **, int) {
				enemy->get_parent()->remove_child(enemy);
				return Variant();
			},
			emitter);
	ASSERT_EQ(emitter->connect("enemy_died", remove_enemy), OK);
	journal().clear();

	journal().push_back("before");
	EXPECT_EQ(emitter->emit_signal("enemy_died"), OK);
	journal().push_back("after");

	// exit Enemy sits between before and after, so _exit_tree ran synchronously inside emit_signal
	// rather than being deferred.
	EXPECT_EQ(journal(), (Journal{ "before", "exit Enemy", "after" }));
	// Enemy left the tree without being freed, so the test deletes it.
	memdelete(enemy);
}

TEST_F(SceneFreeingTest, FreeingATargetRemovesItsConnections) {
	TreeProbe *emitter = engine.add_to_root(make_named<TreeProbe>("Emitter"));
	TreeProbe *listener = engine.add_to_root(make_named<TreeProbe>("Listener"));
	emitter->add_user_signal(MethodInfo("changed"));
	ASSERT_EQ(emitter->connect("changed", Callable(listener, "record")), OK);
	// The first emission reaches the listener's record method, which writes "heard Listener".
	EXPECT_EQ(emitter->emit_signal("changed", "heard"), OK);

	listener->queue_free();
	engine.process_frames(1);

	// Once the listener is freed the emission returns ERR_UNAVAILABLE, and the count of one shows
	// the second emission reached no one.
	EXPECT_EQ(emitter->emit_signal("changed", "heard"), ERR_UNAVAILABLE);
	EXPECT_EQ(std::count(journal().begin(), journal().end(), "heard Listener"), 1);
}

TEST_F(SceneFreeingTest, DeferredCallToAFreedNodeIsDropped) {
	TreeProbe *node = engine.add_to_root(make_named<TreeProbe>("Gone"));
	// The call is queued before the node is deleted; the frame then skips it without running it
	// and without logging an engine error.
	node->call_deferred("record", "late");
	memdelete(node);
	journal().clear();

	engine.process_frames(1);

	EXPECT_TRUE(journal().empty());
	EXPECT_EQ(engine.count_engine_errors(""), 0u);
}

TEST_F(SceneFreeingTest, CurrentSceneGoesBackToNullWhenFreed) {
	Node *main = make_named<Node>("Main");
	engine.boot({}, main);
	ASSERT_EQ(engine.tree()->get_current_scene(), main);

	main->queue_free();
	engine.process_frames(1);

	EXPECT_EQ(engine.tree()->get_current_scene(), nullptr);
}

TEST_F(SceneFreeingTest, ShutdownRunsExitCallbacksAndFreesEveryNode) {
	TreeProbe *autoload = make_named<TreeProbe>("Autoload");
	TreeProbe *main = make_named<TreeProbe>("Main");
	main->add_child(make_named<TreeProbe>("Child"));
	// Autoload joins the root before Main, so it exits last: Main's subtree exits first, with
	// Child before Main.
	engine.boot({ autoload }, main);
	const uint64_t main_id = main->get_instance_id();
	journal().clear();

	engine.shutdown();

	EXPECT_EQ(journal(), (Journal{ "exit Child", "exit Main", "exit Autoload" }));
	EXPECT_TRUE(is_freed(main_id));
}

} // namespace
