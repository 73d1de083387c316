#pragma once

#include <godot_cpp/classes/animation.hpp>
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/typed_array.hpp>

#include <map>
#include <string>

namespace godot {

// Animations by name; an AnimationMixer holds libraries by name.
class AnimationLibrary : public Resource {
	GDSTANDIN_ENGINE_CLASS(AnimationLibrary, Resource)

public:
	// Not empty and without '/', ':', ',' or '['.
	static bool is_valid_animation_name(const String &p_name);

	// Replaces an animation of the same name.
	Error add_animation(const StringName &p_name, const Ref<Animation> &p_animation);
	void remove_animation(const StringName &p_name);
	bool has_animation(const StringName &p_name) const;
	Ref<Animation> get_animation(const StringName &p_name) const;
	// In alphabetical order.
	TypedArray<StringName> get_animation_list() const;

protected:
	static void _bind_methods();

private:
	// The scene files' form: { &"name": animation, ... }.
	void set_data(const Dictionary &p_data);
	Dictionary get_data() const;

	std::map<std::string, Ref<Animation>> animations; // by UTF-8 name
};

} // namespace godot
