#pragma once

#include <godot_cpp/classes/animation_mixer.hpp>

namespace godot::standin {

// The mixers that have something playing, in the order they started, for the frame hooks that
// advance them. Main thread only.
class MixerSchedule {
public:
	static void add(const AnimationMixer *p_mixer);
	static void remove(const AnimationMixer *p_mixer);
	// Steps every scheduled mixer of this callback mode that is still alive; mixers added or freed
	// by a step's signals are left to the next run.
	static void run(AnimationMixer::AnimationCallbackModeProcess p_mode, double p_delta);
};

} // namespace godot::standin
