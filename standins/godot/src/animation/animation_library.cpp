/*
 * Stores a library's animations in a map keyed by UTF-8 name and reports changes through the
 * animation_added and animation_removed signals. Replacing an existing name emits removed and then
 * added. set_data, the loading path for the "_data" property, empties the library, emitting a
 * removal for each entry. It then adds every dictionary entry through add_animation, so invalid
 * entries are refused one by one.
 */
#include <godot_cpp/classes/animation_library.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>

namespace godot {

namespace {

std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

} // namespace

bool AnimationLibrary::is_valid_animation_name(const String &p_name) {
	const std::string key = utf8(p_name);
	// Refuses empty names and any containing '/', ':', ',' or '['; "walk" is valid but "lib/walk"
	// is not, which keeps the mixer's "library/animation" lookup unambiguous.
	return !key.empty() && key.find_first_of("/:,[") == std::string::npos;
}

Error AnimationLibrary::add_animation(const StringName &p_name, const Ref<Animation> &p_animation) {
	ERR_FAIL_COND_V_MSG(!is_valid_animation_name(p_name), ERR_INVALID_PARAMETER,
			"Invalid animation name: '" + String(p_name) + "'.");
	ERR_FAIL_COND_V(p_animation.is_null(), ERR_INVALID_PARAMETER);
	const std::string key = utf8(p_name);
	// An existing animation of the same name is replaced, and its removal is signalled before the
	// addition.
	if (animations.erase(key) > 0) {
		emit_signal("animation_removed", p_name);
	}
	animations.emplace(key, p_animation);
	emit_signal("animation_added", p_name);
	return OK;
}

void AnimationLibrary::remove_animation(const StringName &p_name) {
	// An unknown name logs an error and emits nothing.
	ERR_FAIL_COND_MSG(animations.erase(utf8(p_name)) == 0, "Animation not found: " + String(p_name) + ".");
	emit_signal("animation_removed", p_name);
}

bool AnimationLibrary::has_animation(const StringName &p_name) const {
	return animations.contains(utf8(p_name));
}

Ref<Animation> AnimationLibrary::get_animation(const StringName &p_name) const {
	const auto found = animations.find(utf8(p_name));
	// A missing name logs an error and returns a null Ref.
	ERR_FAIL_COND_V_MSG(found == animations.end(), Ref<Animation>(), "Animation not found: \"" + String(p_name) + "\".");
	return found->second;
}

TypedArray<StringName> AnimationLibrary::get_animation_list() const {
	TypedArray<StringName> names;
	for (const auto &[key, animation] : animations) {
		names.push_back(StringName(String::utf8(key.c_str())));
	}
	return names;
}

void AnimationLibrary::set_data(const Dictionary &p_data) {
	for (const auto &[key, animation] : animations) {
		emit_signal("animation_removed", StringName(String::utf8(key.c_str())));
	}
	animations.clear();
	const Array names = p_data.keys();
	for (int64_t i = 0; i < names.size(); ++i) {
		// A value that is not an Animation becomes a null Ref, which add_animation refuses with an
		// error while the other entries still load.
		add_animation(StringName(names[i]), Ref<Animation>(p_data[names[i]]));
	}
}

Dictionary AnimationLibrary::get_data() const {
	Dictionary data;
	for (const auto &[key, animation] : animations) {
		// Keys are written as StringName and values as the stored Refs, the same shape set_data
		// reads back.
		data[StringName(String::utf8(key.c_str()))] = animation;
	}
	return data;
}

void AnimationLibrary::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_animation", "name", "animation"), &AnimationLibrary::add_animation);
	ClassDB::bind_method(D_METHOD("remove_animation", "name"), &AnimationLibrary::remove_animation);
	ClassDB::bind_method(D_METHOD("has_animation", "name"), &AnimationLibrary::has_animation);
	ClassDB::bind_method(D_METHOD("get_animation", "name"), &AnimationLibrary::get_animation);
	ClassDB::bind_method(D_METHOD("get_animation_list"), &AnimationLibrary::get_animation_list);
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &AnimationLibrary::set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &AnimationLibrary::get_data);

	// Storage-only: saved and loaded with the resource but not listed for editing.
	ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "_data", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE), "_set_data",
			"_get_data");

	ADD_SIGNAL(MethodInfo("animation_added", PropertyInfo(Variant::STRING_NAME, "name")));
	ADD_SIGNAL(MethodInfo("animation_removed", PropertyInfo(Variant::STRING_NAME, "name")));
}

} // namespace godot
