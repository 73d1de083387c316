/*
 * Checks the Timer node: its defaults, countdown and firing, one-shot and repeating modes, start
 * arguments, stopping, pausing, autostart, property access and counting by physics ticks.
 * make_timer connects timeout to a callback that counts firings and records the fixture's frame
 * number. run_frames raises that number before each process frame of STEP seconds, so the first
 * frame run is frame 1.
 */
#include "scene_test_nodes.hpp"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_standin/callable_function.hpp>

#include <gtest/gtest.h>

using namespace godot;
using namespace scene_test;

namespace {

// Steps are binary fractions, so the countdown is exact.
constexpr double STEP = 0.375;

class SceneTimerTest : public SceneTest {
protected:
	Timer *make_timer() {
		Timer *timer = memnew(Timer);
		timer->set_name("Timer");
		// Resets the counters so that a timer made again, as in the autostart test for each case,
		// starts from zero.
		timeouts = 0;
		timeout_frames.clear();
		timer->connect("timeout", standin::make_function_callable([this](const Variant **, int) {
			++timeouts;
			// frame holds the number of the frame now running, set by run_frames before it
			// processes.
			timeout_frames.push_back(frame);
			return Variant();
		},
										  timer));
		return timer;
	}
	void run_frames(int p_count) {
		for (int i = 0; i < p_count; ++i) {
			++frame;
			engine.process_frames(1, STEP);
		}
	}

	int timeouts = 0;
	int frame = 0;
	std::vector<int> timeout_frames;
};

TEST_F(SceneTimerTest, Defaults) {
	Timer *timer = engine.add_to_root(make_timer());
	EXPECT_EQ(timer->get_wait_time(), 1.0);
	EXPECT_FALSE(timer->is_one_shot());
	EXPECT_FALSE(timer->has_autostart());
	EXPECT_TRUE(timer->is_stopped());
	EXPECT_EQ(timer->get_time_left(), 0.0);
	run_frames(4);
	EXPECT_EQ(timeouts, 0);
}

// Fires on the frame where the time left goes below zero; a repeating timer adds the wait time
// to what is left, so it keeps its phase.
TEST_F(SceneTimerTest, RepeatingTimerFiresWhenTimeRunsOutAndKeepsItsPhase) {
	Timer *timer = engine.add_to_root(make_timer());
	timer->start();
	EXPECT_EQ(timer->get_time_left(), 1.0);
	// With a wait of 1.0 and steps of 0.375, the time left after frames 1 to 3 is 0.625, 0.25 and
	// -0.125, so it fires at 3; adding 1.0 leaves 0.875, and the next firings come at 6 and 9. At
	// frame 8 the time left is exactly 0, which does not fire.
	run_frames(9);
	EXPECT_EQ(timeout_frames, (std::vector<int>{ 3, 6, 9 }));
	EXPECT_FALSE(timer->is_stopped());
}

TEST_F(SceneTimerTest, OneShotTimerFiresOnceAndStops) {
	Timer *timer = engine.add_to_root(make_timer());
	timer->set_one_shot(true);
	// 0.5 drops to 0.125 after frame 1 and below zero at frame 2, which fires; no later frame
	// fires.
	timer->start(0.5);
	run_frames(5);
	EXPECT_EQ(timeout_frames, std::vector<int>{ 2 });
	EXPECT_TRUE(timer->is_stopped());
}

struct StartCase {
	double argument;
	double wait_time_after;
};

TEST_F(SceneTimerTest, StartTakesAPositiveTimeAsTheNewWaitTime) {
	// A positive argument becomes the new wait time, while -1 and 0 keep the 2.5 set before each
	// start; either way the time left starts at the wait time.
	const StartCase cases[] = { { 0.05, 0.05 }, { -1, 2.5 }, { 0, 2.5 }, { 10, 10 } };
	Timer *timer = engine.add_to_root(make_timer());
	for (const StartCase &start : cases) {
		SCOPED_TRACE(start.argument);
		timer->set_wait_time(2.5);
		timer->start(start.argument);
		EXPECT_EQ(timer->get_wait_time(), start.wait_time_after);
		EXPECT_EQ(timer->get_time_left(), start.wait_time_after);
	}
}

TEST_F(SceneTimerTest, StopClearsTheTimeLeft) {
	Timer *timer = engine.add_to_root(make_timer());
	timer->start();
	run_frames(1);
	// After one frame the timer had 0.625 left; stop throws it away.
	timer->stop();
	EXPECT_TRUE(timer->is_stopped());
	EXPECT_EQ(timer->get_time_left(), 0.0);
	run_frames(4);
	EXPECT_EQ(timeouts, 0);
}

TEST_F(SceneTimerTest, CountsOnlyInsideTheTree) {
	Timer *timer = make_timer();
	timer->start();
	// Starting outside the tree logs an error and leaves the timer stopped.
	EXPECT_TRUE(timer->is_stopped());
	EXPECT_EQ(engine.count_engine_errors("Unable to start the timer because it's not inside the scene tree"), 1u);

	engine.add_to_root(timer);
	timer->start();
	run_frames(2);
	engine.root()->remove_child(timer);
	run_frames(4);
	EXPECT_EQ(timeouts, 0);
	// Two frames counted 1.0 down to 0.25, and the four frames outside the tree left it there.
	EXPECT_EQ(timer->get_time_left(), 0.25);

	engine.root()->add_child(timer);
	run_frames(1);
	// Back in the tree, frame 7 takes 0.25 below zero and fires.
	EXPECT_EQ(timeout_frames, std::vector<int>{ 7 });
}

struct AutostartCase {
	bool editor;
	bool running_after_ready;
};

TEST_F(SceneTimerTest, AutostartStartsTheTimerOnReadyExceptInTheEditor) {
	const AutostartCase cases[] = { { false, true }, { true, false } };
	for (const AutostartCase &autostart : cases) {
		SCOPED_TRACE(autostart.editor);
		engine.restart();
		// Sets the engine's editor flag before the timer readies.
		engine.set_editor_hint(autostart.editor);
		Timer *timer = make_timer();
		timer->set_autostart(true);
		timer->set_wait_time(0.5);
		engine.add_to_root(timer);
		EXPECT_EQ(!timer->is_stopped(), autostart.running_after_ready);
	}
}

TEST_F(SceneTimerTest, SceneFilesSetTheTimerThroughItsProperties) {
	Timer *timer = make_timer();
	timer->set("wait_time", 0.75);
	timer->set("one_shot", true);
	timer->set("autostart", true);
	EXPECT_EQ(static_cast<double>(timer->get("wait_time")), 0.75);
	EXPECT_TRUE(static_cast<bool>(timer->get("one_shot")));
	EXPECT_TRUE(static_cast<bool>(timer->get("autostart")));

	engine.add_to_root(timer);
	run_frames(4);
	// Autostart begins the 0.75 countdown on ready: 0.375 after frame 1, exactly 0 after frame 2
	// and below zero at frame 3; being one-shot, it fires only once in four frames.
	EXPECT_EQ(timeout_frames, std::vector<int>{ 3 });
}

TEST_F(SceneTimerTest, PausedTimerHoldsItsTimeLeft) {
	Timer *timer = engine.add_to_root(make_timer());
	timer->start();
	timer->set_paused(true);
	run_frames(4);
	// Paused frames leave the time left untouched.
	EXPECT_EQ(timer->get_time_left(), 1.0);
	timer->set_paused(false);
	// After resuming, three frames take 1.0 to 0.625, 0.25 and -0.125, firing once.
	run_frames(3);
	EXPECT_EQ(timeouts, 1);
}

TEST_F(SceneTimerTest, PhysicsTimerCountsPhysicsTicks) {
	Timer *timer = engine.add_to_root(make_timer());
	timer->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	timer->start(0.5);
	run_frames(3);
	// A physics timer ignores process frames.
	EXPECT_EQ(timer->get_time_left(), 0.5);
	// Two physics ticks of STEP take 0.5 to 0.125 and then below zero.
	engine.physics_ticks(2, STEP);
	EXPECT_EQ(timeouts, 1);
}

} // namespace
