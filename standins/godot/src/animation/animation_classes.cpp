/*
 * Registers the four animation classes with ClassDB and, when the engine starts, hooks
 * MixerSchedule into the frame. Mixers in idle mode run at the end of each process frame, and
 * mixers in physics mode run in each physics step, each with that step's delta.
 */
#include "mixer_schedule.hpp"

#include <godot_cpp/classes/animation_player.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_standin/engine_classes.hpp>
#include <godot_standin/engine_host.hpp>

namespace godot {

namespace {

void register_animation_classes() {
	ClassDB::register_engine_class<Animation>();
	ClassDB::register_engine_class<AnimationLibrary>();
	ClassDB::register_engine_class<AnimationMixer>();
	ClassDB::register_engine_class<AnimationPlayer>();
}

GODOT_STANDIN_ENGINE_CLASSES(register_animation_classes);

// Idle mixers advance after the frame's scripts and deferred calls, physics mixers after each
// tick's callbacks.
void start_animation_layer() {
	standin::FrameHooks &hooks = standin::EngineHost::get().get_frame_hooks();
	hooks.add(standin::FrameStage::PROCESS_FRAME_END, standin::FRAME_HOOK_ORDER_ANIMATION, "animation_process",
			[](double p_delta) {
				// Only mixers whose callback mode matches the one passed here process; mixers in
				// manual mode are never put on the schedule.
				standin::MixerSchedule::run(AnimationMixer::ANIMATION_CALLBACK_MODE_PROCESS_IDLE, p_delta);
			});
	hooks.add(standin::FrameStage::PHYSICS_STEP, standin::FRAME_HOOK_ORDER_ANIMATION, "animation_physics",
			[](double p_delta) {
				standin::MixerSchedule::run(AnimationMixer::ANIMATION_CALLBACK_MODE_PROCESS_PHYSICS, p_delta);
			});
}

GODOT_STANDIN_ENGINE_INITIALIZER(start_animation_layer);

} // namespace

} // namespace godot
