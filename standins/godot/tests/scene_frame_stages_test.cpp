/*
 * Tests EngineHost's frame hooks: named callbacks added to a FrameStage with an order, which the
 * engine runs at fixed points of each frame and physics tick. Tests add hooks that write into the
 * shared journal and drive the engine with iterations, physics_ticks or process_frames. They then
 * compare the journal, or the names get_names reports, with the expected order. Names are unique
 * across stages, hooks in a stage run by order and then as added, and removal or restart takes
 * hooks out.
 */
#include "scene_test_nodes.hpp"

#include <godot_cpp/classes/engine.hpp>
#include <godot_standin/engine_host.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace godot;
using namespace scene_test;
using godot::standin::EngineHost;
using godot::standin::FrameHooks;
using godot::standin::FrameStage;

namespace {

class SceneFrameStagesTest : public SceneTest {
protected:
	static FrameHooks &hooks() { return EngineHost::get().get_frame_hooks(); }

	// A hook that writes its name into the journal.
	static void add_noting(FrameStage p_stage, int32_t p_order, const std::string &p_name) {
		// The name is captured by value because p_name refers to a string that may be gone when
		// the hook runs.
		hooks().add(p_stage, p_order, p_name, [p_name](double) { journal().push_back(p_name); });
	}
};

TEST_F(SceneFrameStagesTest, StagesRunAtTheirPlacesInTheFrame) {
	ProcessProbe *probe = engine.add_to_root(make_named<ProcessProbe>("A"));
	// A call deferred during physics processing shows where deferred calls are flushed: after the
	// tick's physics processing and before its PHYSICS_STEP hooks.
	probe->on_physics_process = [](ProcessProbe *p_self) { p_self->call_deferred("record", "deferred"); };
	add_noting(FrameStage::PROCESS_FRAME_END, standin::FRAME_HOOK_ORDER_ANIMATION, "process frame end");
	add_noting(FrameStage::PROCESS_FRAME_START, standin::FRAME_HOOK_ORDER_LOADING, "process frame start");
	add_noting(FrameStage::PHYSICS_STEP, standin::FRAME_HOOK_ORDER_PHYSICS, "physics step");
	add_noting(FrameStage::PHYSICS_TICK_START, standin::FRAME_HOOK_ORDER_PHYSICS, "physics tick start");
	add_noting(FrameStage::FRAME_START, standin::FRAME_HOOK_ORDER_INPUT, "frame start");
	// Two physics ticks per frame: the frame's own stage runs once.
	Engine::get_singleton()->set_physics_ticks_per_second(120);
	journal().clear();

	engine.iterations(1);

	// One iteration runs FRAME_START once. Each tick then runs PHYSICS_TICK_START, physics
	// processing, deferred calls and PHYSICS_STEP. Last come PROCESS_FRAME_START, processing and
	// PROCESS_FRAME_END.
	EXPECT_EQ(journal(), (Journal{
								 "frame start",
								 "physics tick start",
								 "physics A",
								 "deferred A",
								 "physics step",
								 "physics tick start",
								 "physics A",
								 "deferred A",
								 "physics step",
								 "process frame start",
								 "process A",
								 "process frame end",
						 }));
}

TEST_F(SceneFrameStagesTest, HooksOfAStageRunByOrderThenAsAdded) {
	add_noting(FrameStage::PHYSICS_TICK_START, standin::FRAME_HOOK_ORDER_ANIMATION, "animation");
	add_noting(FrameStage::PHYSICS_TICK_START, standin::FRAME_HOOK_ORDER_PHYSICS, "physics sync");
	add_noting(FrameStage::PHYSICS_TICK_START, standin::FRAME_HOOK_ORDER_PHYSICS, "physics queries");
	add_noting(FrameStage::PHYSICS_TICK_START, standin::FRAME_HOOK_ORDER_INPUT, "input");
	// INPUT hooks run before PHYSICS hooks, which run before ANIMATION hooks; the two PHYSICS
	// hooks keep the order they were added in.
	const Journal expected{ "input", "physics sync", "physics queries", "animation" };
	// The engine layers' own hooks in the stage are left out.
	Journal names = hooks().get_names(FrameStage::PHYSICS_TICK_START);
	std::erase_if(names, [&](const std::string &p_name) { return std::find(expected.begin(), expected.end(), p_name) == expected.end(); });

	EXPECT_EQ(names, expected);
	// Running a tick follows the same order in which get_names listed the hooks.
	engine.physics_ticks(1);
	EXPECT_EQ(journal(), expected);
}

TEST_F(SceneFrameStagesTest, HooksGetTheDeltaOfTheirFrameOrTick) {
	std::vector<double> deltas;
	hooks().add(FrameStage::FRAME_START, 0, "frame", [&](double p_delta) { deltas.push_back(p_delta); });
	hooks().add(FrameStage::PHYSICS_STEP, 0, "tick", [&](double p_delta) { deltas.push_back(p_delta); });
	Engine::get_singleton()->set_physics_ticks_per_second(120);

	engine.iterations(1);

	// The FRAME_START hook gets the default frame delta once, and the PHYSICS_STEP hook gets 1/120
	// on each of the two ticks.
	EXPECT_EQ(deltas, (std::vector<double>{ EngineHost::DEFAULT_FRAME_DELTA, 1.0 / 120, 1.0 / 120 }));
}

TEST_F(SceneFrameStagesTest, ATakenNameIsRefused) {
	add_noting(FrameStage::PHYSICS_STEP, standin::FRAME_HOOK_ORDER_PHYSICS, "physics");

	// The name is taken on another stage, yet the add still fails, because names are unique across
	// stages.
	EXPECT_FALSE(hooks().add(FrameStage::PROCESS_FRAME_END, 0, "physics", [](double) {}));

	EXPECT_EQ(engine.count_engine_errors("A frame hook named 'physics' exists already."), 1u);
	// The engine layers' own hooks may be there.
	EXPECT_THAT(hooks().get_names(FrameStage::PROCESS_FRAME_END), ::testing::Not(::testing::Contains("physics")));
}

// A layer shutting down mid-frame takes its later hooks with it.
TEST_F(SceneFrameStagesTest, AHookRemovedWhileItsStageRunsDoesNotRun) {
	// Order 1 runs before order 2, so the remover takes out the other hook before its turn in the
	// same run of the stage.
	hooks().add(FrameStage::PROCESS_FRAME_END, 1, "remover", [](double) { hooks().remove("removed"); });
	add_noting(FrameStage::PROCESS_FRAME_END, 2, "removed");

	engine.process_frames(1);

	EXPECT_TRUE(journal().empty());
	EXPECT_THAT(hooks().get_names(FrameStage::PROCESS_FRAME_END),
			::testing::AllOf(::testing::Contains("remover"), ::testing::Not(::testing::Contains("removed"))));
	// A second removal reports false because the name is already gone.
	EXPECT_FALSE(hooks().remove("removed"));
}

TEST_F(SceneFrameStagesTest, ShutdownRemovesTheHooks) {
	add_noting(FrameStage::PROCESS_FRAME_START, standin::FRAME_HOOK_ORDER_LOADING, "loads");

	// Restarting shuts the engine down, which removes the test's hooks, so the next frame runs
	// none of them.
	engine.restart();
	engine.process_frames(1);

	EXPECT_TRUE(hooks().get_names(FrameStage::PROCESS_FRAME_START).empty());
	EXPECT_TRUE(journal().empty());
}

} // namespace
