/*
 * FrameHooks keeps named callbacks sorted by stage, then by order, and runs one stage at a time.
 * Entries are shared pointers with a removed flag, so run can walk a copy of the stage's entries
 * while hooks add or remove others, skipping any entry removed in the meantime.
 */
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_standin/frame_hooks.hpp>

#include <algorithm>

namespace godot::standin {

bool FrameHooks::add(FrameStage p_stage, int32_t p_order, const std::string &p_name, FrameHookFunction p_hook) {
	// Names are unique across all stages.
	const bool taken = std::any_of(hooks.begin(), hooks.end(), [&](const auto &p_hook_entry) { return p_hook_entry->name == p_name; });
	ERR_FAIL_COND_V_MSG(taken, false, "A frame hook named '" + String::utf8(p_name.c_str()) + "' exists already.");
	ERR_FAIL_COND_V_MSG(!p_hook, false, "The frame hook '" + String::utf8(p_name.c_str()) + "' has no function.");
	auto hook = std::make_shared<Hook>(Hook{ p_stage, p_order, p_name, std::move(p_hook) });
	// After every hook that runs before it or alongside it.
	const auto position = std::upper_bound(hooks.begin(), hooks.end(), hook, [](const auto &p_new, const auto &p_existing) {
		return p_new->stage != p_existing->stage ? p_new->stage < p_existing->stage : p_new->order < p_existing->order;
	});
	// Equal stage and order keep insertion order: with orders 0, 5 and 5 already present, a new 5
	// goes fourth.
	hooks.insert(position, std::move(hook));
	return true;
}

bool FrameHooks::remove(const std::string &p_name) {
	const auto found = std::find_if(hooks.begin(), hooks.end(), [&](const auto &p_hook) { return p_hook->name == p_name; });
	if (found == hooks.end()) {
		return false;
	}
	(*found)->removed = true;
	// The flag reaches any copy that run still holds, so the erased hook is not called again.
	hooks.erase(found);
	return true;
}

std::vector<std::string> FrameHooks::get_names(FrameStage p_stage) const {
	std::vector<std::string> names;
	for (const auto &hook : hooks) {
		if (hook->stage == p_stage) {
			names.push_back(hook->name);
		}
	}
	return names;
}

void FrameHooks::run(FrameStage p_stage, double p_delta) const {
	// Hooks added during this run wait for the next run of the stage.
	std::vector<std::shared_ptr<Hook>> stage_hooks;
	std::copy_if(hooks.begin(), hooks.end(), std::back_inserter(stage_hooks),
			[p_stage](const auto &p_hook) { return p_hook->stage == p_stage; });
	for (const auto &hook : stage_hooks) {
		if (!hook->removed) {
			hook->function(p_delta);
		}
	}
}

void FrameHooks::clear() {
	for (const auto &hook : hooks) {
		hook->removed = true;
	}
	hooks.clear();
}

} // namespace godot::standin
