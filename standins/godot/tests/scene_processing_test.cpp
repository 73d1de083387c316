/*
 * Checks the frame loop that drives node processing: which processing flags a node gets on
 * entering the tree, the order of stages in a physics tick and a process frame, how the engine's
 * frame counters advance, how quitting ends the loop, and how input is dispatched. Probe nodes
 * write lines such as "process A" or "physics A" to the shared journal. Tests attach callbacks to
 * the probes or to the engine host's frame stages and compare the journal afterwards. When a test
 * adds nodes during a frame, processing_lines filters out their tree callback lines.
 */
#include "scene_test_nodes.hpp"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

using namespace godot;
using namespace scene_test;
using godot::standin::EngineHost;

namespace {

class SceneProcessingTest : public SceneTest {
protected:
	// The journal without the tree callbacks.
	static Journal processing_lines() {
		Journal lines;
		// Keeps only lines starting with "process " or "physics ", the prefixes the probes write
		// from their processing callbacks.
		std::copy_if(journal().begin(), journal().end(), std::back_inserter(lines), [](const std::string &p_line) {
			return p_line.starts_with("process ") || p_line.starts_with("physics ");
		});
		return lines;
	}
};

// Expected state of the four processing flags after a node of the named class has entered the root
// and readied.
struct ProcessingFlags {
	const char *class_name;
	bool process;
	bool physics_process;
	bool input;
	bool unhandled_input;
};

// Just before _ready, each kind of processing is switched on for the callbacks the class
// overrides; engine classes start with all of them off; _ready may switch them off again.
TEST_F(SceneProcessingTest, ProcessingIsSwitchedOnForOverriddenCallbacksOnly) {
	const ProcessingFlags cases[] = {
		{ "Node", false, false, false, false },
		{ "Timer", false, false, false, false },
		{ "TreeProbe", false, false, false, false },
		{ "ProcessProbe", true, true, false, false },
		{ "PhysicsProbe", false, true, false, false },
		{ "InputProbe", false, false, true, false },
		{ "UnhandledInputProbe", false, false, false, true },
		{ "ReadyOffProbe", false, false, false, false },
	};
	for (const ProcessingFlags &expected : cases) {
		SCOPED_TRACE(expected.class_name);
		// Creates the node by class name through ClassDB, so every listed class must be
		// registered; the cast yields null for a non-Node class, and the ASSERT then stops the
		// case.
		Node *node = Object::cast_to<Node>(ClassDB::instantiate(expected.class_name));
		ASSERT_NE(node, nullptr);
		// Nodes from earlier cases stay under the root; each case checks only its own node.
		engine.add_to_root(node);
		EXPECT_EQ(node->is_processing(), expected.process);
		EXPECT_EQ(node->is_physics_processing(), expected.physics_process);
		EXPECT_EQ(node->is_processing_input(), expected.input);
		EXPECT_EQ(node->is_processing_unhandled_input(), expected.unhandled_input);
	}
}

TEST_F(SceneProcessingTest, ProcessingIsStillOffWhileEntering) {
	ProcessProbe *probe = make_named<ProcessProbe>("Probe");
	// Starts true so that the check below fails if on_enter never ran.
	bool processing_on_enter = true;
	probe->on_enter = [&](TreeProbe *p_self) { processing_on_enter = p_self->is_processing(); };
	engine.add_to_root(probe);
	EXPECT_FALSE(processing_on_enter);
	// Processing was switched on later, just before _ready.
	EXPECT_TRUE(probe->is_processing());
}

TEST_F(SceneProcessingTest, PhysicsTickRunsQueriesCallbacksDeferredCallsFreesThenTheStep) {
	ProcessProbe *a = engine.add_to_root(make_named<ProcessProbe>("A"));
	engine.add_to_root(make_named<ProcessProbe>("B"));
	TreeProbe *doomed = engine.add_to_root(make_named<TreeProbe>("Doomed"));
	std::vector<bool> in_physics_frame;
	// A's physics callback reads the physics-frame flag, queues a deferred call on itself and
	// queues Doomed for freeing, which gives the later stages of the tick something to show.
	a->on_physics_process = [&](ProcessProbe *p_self) {
		in_physics_frame.push_back(Engine::get_singleton()->is_in_physics_frame());
		p_self->call_deferred("record", "deferred");
		doomed->queue_free();
	};
	standin::FrameHooks &hooks = EngineHost::get().get_frame_hooks();
	// The queries hook is registered at the start of the tick and the step hook at the physics
	// step, around the node callbacks.
	hooks.add(standin::FrameStage::PHYSICS_TICK_START, standin::FRAME_HOOK_ORDER_PHYSICS, "queries",
			[](double) { journal().push_back("queries"); });
	hooks.add(standin::FrameStage::PHYSICS_STEP, standin::FRAME_HOOK_ORDER_PHYSICS, "step", [](double) { journal().push_back("step"); });
	journal().clear();

	engine.physics_ticks(1);

	// Order within one tick: the start hook, physics callbacks in tree order, the deferred call
	// (record writes its argument and then the node name), the queued free, and last the step
	// hook.
	EXPECT_EQ(journal(), (Journal{ "queries", "physics A", "physics B", "deferred A", "exit Doomed", "step" }));
	EXPECT_EQ(in_physics_frame, std::vector<bool>{ true });
	// The flag is cleared once the tick is over.
	EXPECT_FALSE(Engine::get_singleton()->is_in_physics_frame());
}

TEST_F(SceneProcessingTest, ProcessFrameRunsDeferredCallsAroundTheCallbacks) {
	ProcessProbe *probe = engine.add_to_root(make_named<ProcessProbe>("A"));
	probe->on_process = [](ProcessProbe *p_self) { p_self->call_deferred("record", "late"); };
	// Queued before the first frame, so it runs in that frame ahead of the process callbacks.
	probe->call_deferred("record", "early");
	journal().clear();

	engine.process_frames(2);

	// Frame 1 runs early before the process callback and late after it; frame 2 has no early call,
	// and its own late call runs in the same frame it was queued.
	EXPECT_EQ(journal(), (Journal{ "early A", "process A", "late A", "process A", "late A" }));
}

// As the engine's main loop: the process counter goes up once the frame is over, so the first
// process frame sees 0; the physics counter goes up as a tick starts, so the first tick sees 1 and
// a process frame sees the ticks of its iteration.
TEST_F(SceneProcessingTest, FrameCountersReadAsTheEnginesInEachCallback) {
	ProcessProbe *probe = engine.add_to_root(make_named<ProcessProbe>("A"));
	// At 120 ticks per second each iteration runs two physics ticks, so the physics counter rises
	// by two per iteration.
	Engine::get_singleton()->set_physics_ticks_per_second(120);
	std::vector<std::pair<uint64_t, uint64_t>> in_process; // process frames, physics frames
	std::vector<std::pair<uint64_t, uint64_t>> in_physics;
	const auto counters = [] {
		const Engine *counting = Engine::get_singleton();
		return std::make_pair(counting->get_process_frames(), counting->get_physics_frames());
	};
	probe->on_process = [&](ProcessProbe *) { in_process.push_back(counters()); };
	probe->on_physics_process = [&](ProcessProbe *) { in_physics.push_back(counters()); };

	EXPECT_EQ(counters(), std::make_pair(uint64_t(0), uint64_t(0)));
	engine.iterations(3);

	using Counters = std::vector<std::pair<uint64_t, uint64_t>>;
	// Traced: iteration 1 runs ticks that see (0,1) and (0,2), then its process frame sees (0,2);
	// iteration 2 sees (1,3) and (1,4), then (1,4); iteration 3 ends at (2,6), and after it the
	// process counter reads 3.
	EXPECT_EQ(in_process, (Counters{ { 0, 2 }, { 1, 4 }, { 2, 6 } }));
	EXPECT_EQ(in_physics, (Counters{ { 0, 1 }, { 0, 2 }, { 1, 3 }, { 1, 4 }, { 2, 5 }, { 2, 6 } }));
	EXPECT_EQ(counters(), std::make_pair(uint64_t(3), uint64_t(6)));
	EXPECT_EQ(engine.tree()->get_frame(), 3);
}

TEST_F(SceneProcessingTest, NodesAddedDuringAPassWaitAndNodesRemovedAreSkipped) {
	ProcessProbe *first = engine.add_to_root(make_named<ProcessProbe>("First"));
	ProcessProbe *removed = engine.add_to_root(make_named<ProcessProbe>("Removed"));
	bool changed = false;
	// Changes the tree only in the first frame, adding Added and removing Removed partway through
	// the pass.
	first->on_process = [&](ProcessProbe *p_self) {
		if (!changed) {
			changed = true;
			p_self->get_parent()->add_child(make_named<ProcessProbe>("Added"));
			p_self->get_parent()->remove_child(removed);
		}
	};
	journal().clear();

	engine.process_frames(1);
	// Frame 1: Added waits for the next pass, and Removed, already out of the tree, is skipped.
	EXPECT_EQ(processing_lines(), (Journal{ "process First" }));
	journal().clear();
	engine.process_frames(1);
	// Frame 2: Added is processed after First.
	EXPECT_EQ(processing_lines(), (Journal{ "process First", "process Added" }));
	// Removed is out of the tree but was never freed, so the test deletes it.
	memdelete(removed);
}

TEST_F(SceneProcessingTest, NodeFreedByAnEarlierNodeIsSkipped) {
	ProcessProbe *first = engine.add_to_root(make_named<ProcessProbe>("First"));
	ProcessProbe *second = engine.add_to_root(make_named<ProcessProbe>("Second"));
	// Deletes Second inside First's physics callback, before the pass reaches it.
	first->on_physics_process = [&](ProcessProbe *) { memdelete(second); };
	journal().clear();
	engine.physics_ticks(1);
	EXPECT_EQ(processing_lines(), (Journal{ "physics First" }));
}

struct TickRateCase {
	int ticks_per_second;
	std::vector<int> ticks_per_iteration;
};

TEST_F(SceneProcessingTest, IterationRunsThePhysicsTicksDueThenOneProcessFrame) {
	// 60 ticks per second gives one tick per iteration, so 120 gives two, and 30 gives one on
	// every second iteration, starting with none; each iteration still runs one process frame.
	const TickRateCase cases[] = {
		{ 60, { 1, 1, 1 } },
		{ 120, { 2, 2, 2 } },
		{ 30, { 0, 1, 0, 1 } },
	};
	int ticks = 0;
	int frames = 0;
	for (const TickRateCase &rate : cases) {
		SCOPED_TRACE(rate.ticks_per_second);
		// Restarts the engine so each rate starts afresh; the probe is then added again.
		engine.restart();
		ProcessProbe *probe = engine.add_to_root(make_named<ProcessProbe>("Loop"));
		// Both callbacks count into the outer ticks and frames by reference, and both counters are
		// reset before each iteration.
		probe->on_physics_process = [&](ProcessProbe *) { ++ticks; };
		probe->on_process = [&](ProcessProbe *) { ++frames; };
		Engine::get_singleton()->set_physics_ticks_per_second(rate.ticks_per_second);
		for (int expected_ticks : rate.ticks_per_iteration) {
			ticks = 0;
			frames = 0;
			EXPECT_TRUE(engine.iterations(1));
			EXPECT_EQ(ticks, expected_ticks);
			EXPECT_EQ(frames, 1);
		}
	}
}

TEST_F(SceneProcessingTest, QuitEndsTheLoopAfterTheIterationWithItsCode) {
	ProcessProbe *probe = engine.add_to_root(make_named<ProcessProbe>("Loop"));
	// Quit is requested during the first physics tick.
	probe->on_physics_process = [](ProcessProbe *p_self) { p_self->get_tree()->quit(3); };
	journal().clear();

	// The loop finishes that iteration's process frame and then stops, so five requested
	// iterations produce one tick and one frame, and iterations returns false.
	EXPECT_FALSE(engine.iterations(5));

	EXPECT_EQ(journal(), (Journal{ "physics Loop", "process Loop" }));
	EXPECT_TRUE(EngineHost::get().is_quit_requested());
	engine.shutdown();
	// The quit request and exit code survive shutdown.
	EXPECT_TRUE(EngineHost::get().is_quit_requested());
	EXPECT_EQ(EngineHost::get().get_exit_code(), 3);
}

TEST_F(SceneProcessingTest, InputGoesToInputNodesLastFirstThenToUnhandledInputNodes) {
	engine.add_to_root(make_named<InputProbe>("First"));
	InputProbe *second = engine.add_to_root(make_named<InputProbe>("Second"));
	engine.add_to_root(make_named<UnhandledInputProbe>("Late"));
	InputProbe *switched_off = engine.add_to_root(make_named<InputProbe>("Off"));
	// Switched off after entering, so Off gets no input.
	switched_off->set_process_input(false);
	Ref<InputEvent> event;
	event.instantiate();

	// Input nodes are called last first (Second before First, with Off skipped), then the
	// unhandled-input nodes.
	EngineHost::get().push_input(event);
	EXPECT_EQ(journal(), (Journal{ "input Second", "input First", "unhandled Late" }));

	journal().clear();
	// Once Second handles the event, it stops there: First and Late get nothing.
	second->handles = true;
	EngineHost::get().push_input(event);
	EXPECT_EQ(journal(), (Journal{ "input Second" }));
}

} // namespace
