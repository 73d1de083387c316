#include <godot_cpp/classes/animation_player.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_standin/callable_function.hpp>
#include <godot_standin_harness/engine_fixture.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace godot;

namespace {

// Binary fractions, so positions add up exactly (up to the wrapping of loops).
constexpr double STEP = 0.25;

// Compares element by element within 1e-9, so rounding in wrapped loop positions does not fail the
// match.
auto positions_are(const std::vector<double> &p_expected) {
	return ::testing::Pointwise(::testing::DoubleNear(1e-9), p_expected);
}

std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

Ref<Animation> make_animation(double p_length, Animation::LoopMode p_loop_mode = Animation::LOOP_NONE) {
	Ref<Animation> animation;
	animation.instantiate();
	animation->set_length(p_length);
	animation->set_loop_mode(p_loop_mode);
	return animation;
}

// A player in the tree with "Move" (1 s, no loop) in its default library; records its signals
// with the frame they came in.
class AnimationPlayerTest : public standin::testing::EngineTest {
protected:
	void SetUp() override {
		player = memnew(AnimationPlayer);
		player->set_name("AnimationPlayer");
		library.instantiate();
		library->add_animation("Move", make_animation(1.0));
		// The library named "" is the default one, so its animations are addressed by bare names
		// such as "Move".
		ASSERT_EQ(player->add_animation_library("", library), OK);
		// The handlers are connected before the player enters the tree, so nothing it emits from
		// then on is missed.
		record("animation_started");
		record("animation_finished");
		record("animation_changed");
		engine.add_to_root(player);
	}

	void record(const char *p_signal) {
		// Each argument is converted through String. A changed signal carrying the old and new
		// names therefore logs as "5 animation_changed Move Idle".
		player->connect(p_signal, standin::make_function_callable([this, p_signal](const Variant **p_args, int p_count) {
			std::string line = std::to_string(frame) + " " + p_signal;
			for (int i = 0; i < p_count; ++i) {
				line += " " + utf8(String(*p_args[i]));
			}
			signals.push_back(line);
			return Variant();
		},
										  player));
	}
	void run_frames(int p_count) {
		for (int i = 0; i < p_count; ++i) {
			// The counter rises before the frame runs. A signal emitted during a frame carries
			// that frame's number, and one emitted by play() carries the number of the frames
			// already run.
			++frame;
			engine.process_frames(1, STEP);
		}
	}
	// The position after each of p_count frames.
	std::vector<double> positions(int p_count) {
		std::vector<double> seen;
		for (int i = 0; i < p_count; ++i) {
			run_frames(1);
			seen.push_back(player->get_current_animation_position());
		}
		return seen;
	}

	AnimationPlayer *player = nullptr;
	Ref<AnimationLibrary> library;
	int frame = 0;
	std::vector<std::string> signals;
};

// The frame that starts an animation advances nothing; the frame that reaches the end clamps the
// position there, stops and reports the end once.
TEST_F(AnimationPlayerTest, NonLoopingAnimationFinishesOnceOnTheFrameItReachesItsEnd) {
	player->play("Move");
	EXPECT_TRUE(player->is_playing());
	EXPECT_EQ(utf8(player->get_current_animation()), "Move");
	// The first frame after play advances nothing, so 0.25 s steps reach 1.0 on frame 5, and frame
	// 6 stays clamped there.
	EXPECT_THAT(positions(6), positions_are({ 0.0, 0.25, 0.5, 0.75, 1.0, 1.0 }));
	EXPECT_EQ(signals, (std::vector<std::string>{ "0 animation_started Move", "5 animation_finished Move" }));
	EXPECT_FALSE(player->is_playing());
	// Finishing clears the current animation but keeps it assigned, which is what lets play() with
	// no name restart it.
	EXPECT_EQ(utf8(player->get_current_animation()), "");
	EXPECT_EQ(utf8(player->get_assigned_animation()), "Move");
	EXPECT_EQ(player->get_current_animation_length(), 1.0);
	run_frames(3);
	EXPECT_EQ(signals.size(), 2U);
	EXPECT_EQ(engine.engine_errors(), std::vector<std::string>{});
}

TEST_F(AnimationPlayerTest, AnEndedAnimationPlayedAgainStartsOver) {
	player->play("Move");
	run_frames(5);
	// Restarting rewinds to 0 at once, and the second run finishes five frames later, on frame 10.
	player->play();
	EXPECT_TRUE(player->is_playing());
	EXPECT_EQ(player->get_current_animation_position(), 0.0);
	run_frames(5);
	EXPECT_EQ(signals, (std::vector<std::string>{ "0 animation_started Move", "5 animation_finished Move", "5 animation_started Move", "10 animation_finished Move" }));
}

TEST_F(AnimationPlayerTest, PlayingWhatPlaysKeepsItsPositionAndTakesTheNewSpeed) {
	player->play("Move");
	run_frames(2);
	// After two frames the position is 0.25. Replaying the same animation keeps that position and
	// logs no new start, and one frame at speed 2 adds 0.5, giving 0.75.
	player->play("Move", -1, 2.0);
	run_frames(1);
	EXPECT_EQ(player->get_current_animation_position(), 0.75);
	EXPECT_EQ(player->get_playing_speed(), 2.0f);
	EXPECT_EQ(signals, std::vector<std::string>{ "0 animation_started Move" });
}

TEST_F(AnimationPlayerTest, PauseKeepsThePositionAndStopRewinds) {
	player->play("Move");
	run_frames(3);
	player->pause();
	// Paused at 0.5 after three frames, the two extra frames move nothing.
	run_frames(2);
	EXPECT_FALSE(player->is_playing());
	EXPECT_EQ(player->get_current_animation_position(), 0.5);
	player->play();
	// Resuming spends one frame that advances nothing, so two frames add only 0.25. The resume
	// also logs animation_started again, stamped with frame 5.
	run_frames(2);
	EXPECT_EQ(player->get_current_animation_position(), 0.75) << "resumed; the restart frame advances nothing";

	player->stop();
	EXPECT_FALSE(player->is_playing());
	EXPECT_EQ(utf8(player->get_assigned_animation()), "Move");
	EXPECT_EQ(player->get_current_animation_position(), 0.0);
	// The whole test expects only one engine error, raised by a query made after stop cleared the
	// current animation.
	EXPECT_EQ(engine.engine_errors(), std::vector<std::string>{ "AnimationPlayer has no current animation." });
	EXPECT_EQ(signals, (std::vector<std::string>{ "0 animation_started Move", "5 animation_started Move" }));
}

struct LoopCase {
	const char *name;
	Animation::LoopMode loop_mode;
	std::vector<double> positions;
};

// gtest calls PrintTo, so failure output names the case instead of dumping its bytes.
void PrintTo(const LoopCase &p_case, std::ostream *r_stream) {
	*r_stream << p_case.name;
}

class AnimationLoops : public AnimationPlayerTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(AnimationLoops, WrapWithoutFinishing) {
	// Spin lasts 0.75 s. Linear looping wraps 0.75 back to 0, ping-pong turns at 0.75 and comes
	// back down, and neither mode ever emits finished.
	library->add_animation("Spin", make_animation(0.75, GetParam().loop_mode));
	player->play("Spin");
	EXPECT_THAT(positions(7), positions_are(GetParam().positions));
	EXPECT_TRUE(player->is_playing());
	EXPECT_EQ(signals, std::vector<std::string>{ "0 animation_started Spin" });
}

INSTANTIATE_TEST_SUITE_P(Modes, AnimationLoops,
		::testing::Values(LoopCase{ "Linear", Animation::LOOP_LINEAR, { 0.0, 0.25, 0.5, 0.0, 0.25, 0.5, 0.0 } },
				LoopCase{ "PingPong", Animation::LOOP_PINGPONG, { 0.0, 0.25, 0.5, 0.75, 0.5, 0.25, 0.0 } }),
		[](const ::testing::TestParamInfo<LoopCase> &p_info) { return std::string(p_info.param.name); });

struct PlayCase {
	const char *name;
	float speed_scale;
	float custom_speed;
	bool from_end;
	std::vector<double> positions;
	int finished_frame; // 0: no "animation_finished"
};

void PrintTo(const PlayCase &p_case, std::ostream *r_stream) {
	*r_stream << p_case.name;
}

class AnimationSpeeds : public AnimationPlayerTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(AnimationSpeeds, DecideTheFrameOfTheEnd) {
	const PlayCase &play = GetParam();
	// A doubled speed scale or a doubled custom speed halves the frames needed to reach the end. A
	// negative value of either plays from 1.0 down to 0 and finishes on frame 5.
	player->set_speed_scale(play.speed_scale);
	player->play("Move", -1, play.custom_speed, play.from_end);
	EXPECT_THAT(positions(static_cast<int>(play.positions.size())), positions_are(play.positions));
	// Every case ends stopped, including ForwardsFromTheEnd, which logs no finished signal.
	EXPECT_FALSE(player->is_playing());
	std::vector<std::string> expected{ "0 animation_started Move" };
	if (play.finished_frame > 0) {
		expected.push_back(std::to_string(play.finished_frame) + " animation_finished Move");
	}
	EXPECT_EQ(signals, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnimationSpeeds,
		::testing::Values(PlayCase{ "DoubleSpeedScale", 2.0f, 1.0f, false, { 0.0, 0.5, 1.0 }, 3 },
				PlayCase{ "DoubleCustomSpeed", 1.0f, 2.0f, false, { 0.0, 0.5, 1.0 }, 3 },
				PlayCase{ "BackwardsFromTheEnd", 1.0f, -1.0f, true, { 1.0, 0.75, 0.5, 0.25, 0.0 }, 5 },
				PlayCase{ "NegativeSpeedScaleFromTheEnd", -1.0f, 1.0f, true, { 1.0, 0.75, 0.5, 0.25, 0.0 }, 5 },
				// Already at the end: it stops there without reporting an end it did not reach.
				PlayCase{ "ForwardsFromTheEnd", 1.0f, 1.0f, true, { 1.0, 1.0 }, 0 }),
		[](const ::testing::TestParamInfo<PlayCase> &p_info) { return std::string(p_info.param.name); });

TEST_F(AnimationPlayerTest, PlayBackwardsStartsAtTheEnd) {
	// play_backwards sets the position to the length before any frame runs and reports speed -1.
	player->play_backwards("Move");
	EXPECT_EQ(player->get_current_animation_position(), 1.0);
	EXPECT_EQ(player->get_playing_speed(), -1.0f);
}

TEST_F(AnimationPlayerTest, UnknownAnimationsAreRefusedWithTheEngineErrors) {
	player->play("Run");
	EXPECT_FALSE(player->is_playing());
	EXPECT_FALSE(player->has_animation("Run"));
	EXPECT_TRUE(player->get_animation("Run").is_null());
	player->play();
	// The empty name in the last message comes from play() called with no animation assigned.
	EXPECT_EQ(engine.engine_errors(),
			(std::vector<std::string>{ "Animation not found: Run.", "Animation not found: \"Run\".", "Animation not found: ." }));
	EXPECT_EQ(signals, std::vector<std::string>{});
}

TEST_F(AnimationPlayerTest, QueuedAnimationFollowsInsteadOfTheEnd) {
	library->add_animation("Idle", make_animation(0.5, Animation::LOOP_LINEAR));
	player->play("Move");
	// The queued Idle takes the place of the finish. On frame 5 it logs started for Idle and
	// changed with the old and new names, and no finished signal.
	player->queue("Idle");
	EXPECT_EQ(player->get_queue(), PackedStringArray{ "Idle" });
	run_frames(5);
	EXPECT_EQ(utf8(player->get_current_animation()), "Idle");
	EXPECT_EQ(signals, (std::vector<std::string>{ "0 animation_started Move", "5 animation_started Idle", "5 animation_changed Move Idle" }));
}

TEST_F(AnimationPlayerTest, NamesComeFromTheLibraries) {
	Ref<AnimationLibrary> combat;
	combat.instantiate();
	combat->add_animation("Swing", make_animation(0.5));
	combat->add_animation("Block", make_animation(0.5));
	ASSERT_EQ(player->add_animation_library("combat", combat), OK);
	// Names are listed sorted, with animations from other libraries prefixed "library/". A library
	// that was already added is refused under a second name with ERR_ALREADY_EXISTS.
	EXPECT_EQ(player->get_animation_list(), (PackedStringArray{ "Move", "combat/Block", "combat/Swing" }));
	EXPECT_TRUE(player->has_animation("combat/Swing"));
	EXPECT_FALSE(player->has_animation("Swing"));
	EXPECT_EQ(player->get_animation("combat/Block").ptr(), combat->get_animation("Block").ptr());
	EXPECT_EQ(player->add_animation_library("again", combat), ERR_ALREADY_EXISTS);
	player->play("combat/Swing");
	EXPECT_EQ(utf8(player->get_current_animation()), "combat/Swing");
}

TEST_F(AnimationPlayerTest, PhysicsModeAdvancesInPhysicsTicksOnly) {
	player->set_callback_mode_process(AnimationMixer::ANIMATION_CALLBACK_MODE_PROCESS_PHYSICS);
	player->play("Move");
	// In physics mode the first tick is the start that advances nothing, process frames do
	// nothing, and two more ticks add 0.5.
	engine.physics_ticks(1, STEP);
	engine.process_frames(2, STEP);
	EXPECT_EQ(player->get_current_animation_position(), 0.0);
	engine.physics_ticks(2, STEP);
	EXPECT_EQ(player->get_current_animation_position(), 0.5);
}

TEST_F(AnimationPlayerTest, ManualModeAdvancesOnlyWhenAsked) {
	player->set_callback_mode_process(AnimationMixer::ANIMATION_CALLBACK_MODE_PROCESS_MANUAL);
	player->play("Move");
	run_frames(3);
	EXPECT_EQ(player->get_current_animation_position(), 0.0);
	// The first manual advance gets 0 seconds, so the position comes from the 0.5 s call alone.
	player->advance(0.0);
	player->advance(0.5);
	EXPECT_EQ(player->get_current_animation_position(), 0.5);
}

TEST_F(AnimationPlayerTest, AutoplayStartsWhenReadyAndTheFirstFrameAdvances) {
	auto *autoplayed = memnew(AnimationPlayer);
	autoplayed->add_animation_library("", library);
	autoplayed->set_autoplay("Move");
	engine.add_to_root(autoplayed);
	EXPECT_TRUE(autoplayed->is_playing());
	run_frames(1);
	// Autoplay starts at ready, and unlike play(), its first frame already advances 0.25.
	EXPECT_EQ(autoplayed->get_current_animation_position(), 0.25);
	EXPECT_EQ(engine.engine_errors(), std::vector<std::string>{});
}

} // namespace
