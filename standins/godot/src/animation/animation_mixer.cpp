/*
 * Keeps an AnimationMixer's libraries in a list sorted by name and resolves "library/animation"
 * names against it, with the library named "" answering plain names. Processing goes through
 * MixerSchedule. update_schedule adds the mixer while it is processing, active and not in manual
 * mode, and removes it otherwise. The frame hooks call _standin_process_frame, while advance()
 * processes directly. Library changes emit animation_list_changed, and loading the "libraries"
 * property also emits animation_libraries_updated.
 */
#include "mixer_schedule.hpp"

#include <godot_cpp/classes/animation_mixer.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <algorithm>
#include <string>

namespace godot {

namespace {

std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

// Unlike animation names, an empty library name is allowed: it is the default library, which
// answers names with no prefix.
bool is_valid_library_name(const std::string &p_name) {
	return p_name.find_first_of("/:,[") == std::string::npos;
}

} // namespace

AnimationMixer::~AnimationMixer() {
	// Taken off the schedule on destruction so the frame hooks stop reaching this mixer.
	standin::MixerSchedule::remove(this);
}

Error AnimationMixer::add_animation_library(const StringName &p_name, const Ref<AnimationLibrary> &p_library) {
	ERR_FAIL_COND_V(p_library.is_null(), ERR_INVALID_PARAMETER);
	const std::string wanted = utf8(p_name);
	ERR_FAIL_COND_V_MSG(!is_valid_library_name(wanted), ERR_INVALID_PARAMETER, ("Invalid animation name: " + wanted + ".").c_str());
	// Walks the name-sorted list to find the insertion point, failing on an equal name or on the
	// same library object met along the way; with "a" and "c" present, adding "b" stops at "c" and
	// goes in before it.
	auto position = libraries.begin();
	for (; position != libraries.end(); ++position) {
		ERR_FAIL_COND_V_MSG(position->name == p_name, ERR_ALREADY_EXISTS, ("Can't add animation library twice with name: " + wanted).c_str());
		ERR_FAIL_COND_V_MSG(position->library == p_library, ERR_ALREADY_EXISTS,
				("Can't add animation library twice (adding as '" + wanted + "', exists as '" + utf8(position->name) + "'.").c_str());
		// Compares UTF-8 bytes, so "" always sorts first and "B" sorts before "a".
		if (utf8(position->name) >= wanted) {
			break;
		}
	}
	// The rest of the list still has to be checked for the same library.
	for (auto later = position; later != libraries.end(); ++later) {
		ERR_FAIL_COND_V_MSG(later->library == p_library, ERR_ALREADY_EXISTS,
				("Can't add animation library twice (adding as '" + wanted + "', exists as '" + utf8(later->name) + "'.").c_str());
	}
	libraries.insert(position, LibraryEntry{ p_name, p_library });
	emit_signal("animation_list_changed");
	return OK;
}

void AnimationMixer::remove_animation_library(const StringName &p_name) {
	const auto found = std::find_if(libraries.begin(), libraries.end(),
			[&p_name](const LibraryEntry &p_entry) { return p_entry.name == p_name; });
	// An unknown name logs an error and emits nothing.
	ERR_FAIL_COND(found == libraries.end());
	libraries.erase(found);
	emit_signal("animation_list_changed");
}

bool AnimationMixer::has_animation_library(const StringName &p_name) const {
	return std::any_of(libraries.begin(), libraries.end(),
			[&p_name](const LibraryEntry &p_entry) { return p_entry.name == p_name; });
}

Ref<AnimationLibrary> AnimationMixer::get_animation_library(const StringName &p_name) const {
	for (const LibraryEntry &entry : libraries) {
		if (entry.name == p_name) {
			return entry.library;
		}
	}
	// Reached only when no entry has the name; logs an error and gives a null Ref.
	ERR_FAIL_V_MSG(Ref<AnimationLibrary>(), "Method/function failed. Returning: Ref<AnimationLibrary>()");
}

TypedArray<StringName> AnimationMixer::get_animation_library_list() const {
	TypedArray<StringName> names;
	for (const LibraryEntry &entry : libraries) {
		names.push_back(entry.name);
	}
	return names;
}

bool AnimationMixer::has_animation(const StringName &p_name) const {
	return get_animation_or_null(p_name).is_valid();
}

Ref<Animation> AnimationMixer::get_animation(const StringName &p_name) const {
	Ref<Animation> animation = get_animation_or_null(p_name);
	ERR_FAIL_COND_V_MSG(animation.is_null(), animation, "Animation not found: \"" + String(p_name) + "\".");
	return animation;
}

Ref<Animation> AnimationMixer::get_animation_or_null(const StringName &p_name) const {
	const std::string wanted = utf8(p_name);
	for (const LibraryEntry &entry : libraries) {
		const std::string library = utf8(entry.name);
		// A named library only answers names that begin with its name and a slash; "moves/jump" is
		// looked up as "jump" in "moves", and in "" it is looked up whole. The first library in
		// name order that has the animation wins.
		if (!library.empty() && !wanted.starts_with(library + "/")) {
			continue;
		}
		const std::string key = library.empty() ? wanted : wanted.substr(library.size() + 1);
		const StringName key_name(String::utf8(key.c_str()));
		if (entry.library->has_animation(key_name)) {
			return entry.library->get_animation(key_name);
		}
	}
	return Ref<Animation>();
}

PackedStringArray AnimationMixer::get_animation_list() const {
	PackedStringArray names;
	for (const LibraryEntry &entry : libraries) {
		const TypedArray<StringName> keys = entry.library->get_animation_list();
		// Every name except those from the default library gets its library prefix and a slash.
		const String prefix = String(entry.name).is_empty() ? String() : String(entry.name) + "/";
		for (int64_t i = 0; i < keys.size(); ++i) {
			names.push_back(prefix + String(static_cast<StringName>(keys[i])));
		}
	}
	return names;
}

StringName AnimationMixer::find_animation(const Ref<Animation> &p_animation) const {
	const PackedStringArray names = get_animation_list();
	for (int64_t i = 0; i < names.size(); ++i) {
		const StringName wanted(names[i]);
		// Returns the first name in list order whose Animation is the same object, or an empty
		// StringName when there is none.
		if (get_animation(wanted) == p_animation) {
			return wanted;
		}
	}
	return StringName();
}

void AnimationMixer::set_active(bool p_active) {
	// Setting the same value does nothing; a change forces set_processing so the schedule is
	// re-evaluated with the current processing flag.
	if (active == p_active) {
		return;
	}
	active = p_active;
	set_processing(processing, true);
}

void AnimationMixer::set_callback_mode_process(AnimationCallbackModeProcess p_mode) {
	callback_mode_process = p_mode;
	update_schedule();
}

void AnimationMixer::advance(double p_delta) {
	process_animation(p_delta);
}

void AnimationMixer::_standin_process_frame(AnimationCallbackModeProcess p_mode, double p_delta) {
	// The schedule passes the mode of the hook that fired, and this mixer processes only for its
	// own mode. A mixer that is scheduled but outside the tree stays scheduled and does nothing.
	if (p_mode == callback_mode_process && processing && active && is_inside_tree()) {
		process_animation(p_delta);
	}
}

void AnimationMixer::set_processing(bool p_processing, bool p_force) {
	// p_force reruns update_schedule even when processing is unchanged, which set_active relies
	// on.
	if (processing == p_processing && !p_force) {
		return;
	}
	processing = p_processing;
	update_schedule();
}

void AnimationMixer::update_schedule() {
	// Manual mode is never scheduled, so such a mixer moves only through advance().
	if (processing && active && callback_mode_process != ANIMATION_CALLBACK_MODE_PROCESS_MANUAL) {
		standin::MixerSchedule::add(this);
	} else {
		standin::MixerSchedule::remove(this);
	}
}

void AnimationMixer::set_libraries(const Dictionary &p_libraries) {
	// Removes the libraries one at a time, so each removal emits animation_list_changed. Every
	// dictionary entry then goes through add_animation_library, which logs and skips invalid
	// names, null libraries and duplicates.
	while (!libraries.empty()) {
		remove_animation_library(libraries.front().name);
	}
	const Array names = p_libraries.keys();
	for (int64_t i = 0; i < names.size(); ++i) {
		add_animation_library(StringName(names[i]), Ref<AnimationLibrary>(p_libraries[names[i]]));
	}
	// Emitted once, after the whole dictionary has been applied.
	emit_signal("animation_libraries_updated");
}

Dictionary AnimationMixer::get_libraries() const {
	Dictionary result;
	for (const LibraryEntry &entry : libraries) {
		result[entry.name] = entry.library;
	}
	return result;
}

void AnimationMixer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_animation_library", "name", "library"), &AnimationMixer::add_animation_library);
	ClassDB::bind_method(D_METHOD("remove_animation_library", "name"), &AnimationMixer::remove_animation_library);
	ClassDB::bind_method(D_METHOD("has_animation_library", "name"), &AnimationMixer::has_animation_library);
	ClassDB::bind_method(D_METHOD("get_animation_library", "name"), &AnimationMixer::get_animation_library);
	ClassDB::bind_method(D_METHOD("get_animation_library_list"), &AnimationMixer::get_animation_library_list);
	ClassDB::bind_method(D_METHOD("has_animation", "name"), &AnimationMixer::has_animation);
	ClassDB::bind_method(D_METHOD("get_animation", "name"), &AnimationMixer::get_animation);
	ClassDB::bind_method(D_METHOD("get_animation_list"), &AnimationMixer::get_animation_list);
	ClassDB::bind_method(D_METHOD("find_animation", "animation"), &AnimationMixer::find_animation);
	ClassDB::bind_method(D_METHOD("set_active", "active"), &AnimationMixer::set_active);
	ClassDB::bind_method(D_METHOD("is_active"), &AnimationMixer::is_active);
	ClassDB::bind_method(D_METHOD("set_callback_mode_process", "mode"), &AnimationMixer::set_callback_mode_process);
	ClassDB::bind_method(D_METHOD("get_callback_mode_process"), &AnimationMixer::get_callback_mode_process);
	ClassDB::bind_method(D_METHOD("set_callback_mode_method", "mode"), &AnimationMixer::set_callback_mode_method);
	ClassDB::bind_method(D_METHOD("get_callback_mode_method"), &AnimationMixer::get_callback_mode_method);
	ClassDB::bind_method(D_METHOD("set_root_node", "path"), &AnimationMixer::set_root_node);
	ClassDB::bind_method(D_METHOD("get_root_node"), &AnimationMixer::get_root_node);
	ClassDB::bind_method(D_METHOD("advance", "delta"), &AnimationMixer::advance);
	ClassDB::bind_method(D_METHOD("_set_libraries", "libraries"), &AnimationMixer::set_libraries);
	ClassDB::bind_method(D_METHOD("_get_libraries"), &AnimationMixer::get_libraries);

	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "active"), "set_active", "is_active");
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "root_node"), "set_root_node", "get_root_node");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "callback_mode_process", PROPERTY_HINT_ENUM, "Physics,Idle,Manual"),
			"set_callback_mode_process", "get_callback_mode_process");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "callback_mode_method", PROPERTY_HINT_ENUM, "Deferred,Immediate"),
			"set_callback_mode_method", "get_callback_mode_method");
	// Storage-only: saved and loaded with the node but not listed for editing.
	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "libraries", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE),
			"_set_libraries", "_get_libraries");

	ADD_SIGNAL(MethodInfo("animation_list_changed"));
	ADD_SIGNAL(MethodInfo("animation_libraries_updated"));
	ADD_SIGNAL(MethodInfo("animation_started", PropertyInfo(Variant::STRING_NAME, "anim_name")));
	ADD_SIGNAL(MethodInfo("animation_finished", PropertyInfo(Variant::STRING_NAME, "anim_name")));
}

} // namespace godot
