#pragma once

#include <godot_cpp/classes/animation.hpp>
#include <godot_cpp/classes/animation_library.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>

#include <vector>

namespace godot {

namespace standin {
class MixerSchedule;
} // namespace standin

// Holds animation libraries and advances what plays: in process frames (after the frame's
// scripts), in physics ticks, or only through advance(). An animation is named by its key in
// its library, prefixed with "library/" unless the library's name is empty.
class AnimationMixer : public Node {
	GDSTANDIN_ENGINE_CLASS(AnimationMixer, Node)

public:
	enum AnimationCallbackModeProcess {
		ANIMATION_CALLBACK_MODE_PROCESS_PHYSICS = 0,
		ANIMATION_CALLBACK_MODE_PROCESS_IDLE = 1,
		ANIMATION_CALLBACK_MODE_PROCESS_MANUAL = 2,
	};
	enum AnimationCallbackModeMethod {
		ANIMATION_CALLBACK_MODE_METHOD_DEFERRED = 0,
		ANIMATION_CALLBACK_MODE_METHOD_IMMEDIATE = 1,
	};

	~AnimationMixer() override;

	Error add_animation_library(const StringName &p_name, const Ref<AnimationLibrary> &p_library);
	void remove_animation_library(const StringName &p_name);
	bool has_animation_library(const StringName &p_name) const;
	Ref<AnimationLibrary> get_animation_library(const StringName &p_name) const;
	// In alphabetical order.
	TypedArray<StringName> get_animation_library_list() const;

	bool has_animation(const StringName &p_name) const;
	Ref<Animation> get_animation(const StringName &p_name) const;
	// Library by library, each in alphabetical order.
	PackedStringArray get_animation_list() const;
	StringName find_animation(const Ref<Animation> &p_animation) const;

	void set_active(bool p_active);
	bool is_active() const { return active; }
	void set_callback_mode_process(AnimationCallbackModeProcess p_mode);
	AnimationCallbackModeProcess get_callback_mode_process() const { return callback_mode_process; }
	void set_callback_mode_method(AnimationCallbackModeMethod p_mode) { callback_mode_method = p_mode; }
	AnimationCallbackModeMethod get_callback_mode_method() const { return callback_mode_method; }
	// Where track paths start; kept for the scenes, unused without tracks.
	void set_root_node(const NodePath &p_path) { root_node = p_path; }
	NodePath get_root_node() const { return root_node; }

	// Advances by p_delta seconds now, whatever the callback mode.
	void advance(double p_delta);

protected:
	static void _bind_methods();

private:
	friend class standin::MixerSchedule;
	// Engine side: the frame's step for mixers of this mode (see mixer_schedule.hpp).
	void _standin_process_frame(AnimationCallbackModeProcess p_mode, double p_delta);

protected:
	// Whether anything plays, so that the frames advance this mixer (the engine's _set_process).
	void set_processing(bool p_processing, bool p_force = false);
	virtual void process_animation(double p_delta) { (void)p_delta; }

private:
	struct LibraryEntry {
		StringName name;
		Ref<AnimationLibrary> library;
	};

	// The scene files' form: { &"": library, &"name": library }.
	Ref<Animation> get_animation_or_null(const StringName &p_name) const;
	void set_libraries(const Dictionary &p_libraries);
	Dictionary get_libraries() const;
	void update_schedule();

	std::vector<LibraryEntry> libraries; // by name
	NodePath root_node = NodePath("..");
	AnimationCallbackModeProcess callback_mode_process = ANIMATION_CALLBACK_MODE_PROCESS_IDLE;
	AnimationCallbackModeMethod callback_mode_method = ANIMATION_CALLBACK_MODE_METHOD_DEFERRED;
	bool active = true;
	bool processing = false;
};

} // namespace godot
