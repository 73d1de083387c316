#include "mixer_schedule.hpp"

#include <godot_cpp/core/object.hpp>

#include <algorithm>
#include <vector>

namespace godot::standin {

namespace {

// Never destroyed: mixers may be freed during static destruction.
std::vector<uint64_t> &scheduled_ids() {
	static auto *ids = new std::vector<uint64_t>();
	return *ids;
}

} // namespace

void MixerSchedule::add(const AnimationMixer *p_mixer) {
	std::vector<uint64_t> &ids = scheduled_ids();
	if (std::find(ids.begin(), ids.end(), p_mixer->get_instance_id()) == ids.end()) {
		ids.push_back(p_mixer->get_instance_id());
	}
}

void MixerSchedule::remove(const AnimationMixer *p_mixer) {
	std::erase(scheduled_ids(), p_mixer->get_instance_id());
}

void MixerSchedule::run(AnimationMixer::AnimationCallbackModeProcess p_mode, double p_delta) {
	const std::vector<uint64_t> snapshot = scheduled_ids();
	for (const uint64_t id : snapshot) {
		// Looked up again: a signal of an earlier mixer may have freed this one.
		if (auto *mixer = Object::cast_to<AnimationMixer>(ObjectDB::get_instance(id))) {
			mixer->_standin_process_frame(p_mode, p_delta);
		}
	}
}

} // namespace godot::standin
