#pragma once

#include <godot_cpp/classes/animation_mixer.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>

#include <deque>

namespace godot {

// Plays one animation at a time: a non-looping one stops at its end ("animation_finished" once),
// a looping one wraps. Value tracks set their node's property as the playback passes their keys
// (from the root node): a discrete track sets each key it passes, and on starting the key at or
// before the start; a continuous or capture track holds each key's value until the next key
// (values are not interpolated). Blend times are accepted and ignored.
class AnimationPlayer : public AnimationMixer {
	GDSTANDIN_ENGINE_CLASS(AnimationPlayer, AnimationMixer)

public:
	// An empty name plays the assigned animation again. Playing the animation that is already
	// playing only takes the new speed; one that has ended starts over.
	void play(const StringName &p_name = StringName(), double p_custom_blend = -1, float p_custom_speed = 1.0,
			bool p_from_end = false);
	void play_backwards(const StringName &p_name = StringName(), double p_custom_blend = -1);
	// Plays p_name when the current animation ends, or now when nothing plays.
	void queue(const StringName &p_name);
	PackedStringArray get_queue() const;
	void clear_queue() { playback_queue.clear(); }
	// Stops where it is; play() resumes.
	void pause();
	// Stops and rewinds; the assigned animation stays.
	void stop(bool p_keep_state = false);
	bool is_playing() const { return playing; }

	// The playing animation; empty when nothing plays.
	String get_current_animation() const;
	void set_current_animation(const String &p_animation);
	String get_assigned_animation() const { return assigned; }
	void set_assigned_animation(const String &p_animation);
	// Played when the player becomes ready (outside the editor).
	void set_autoplay(const String &p_name);
	String get_autoplay() const { return autoplay; }
	void set_speed_scale(float p_speed) { speed_scale = p_speed; }
	float get_speed_scale() const { return speed_scale; }
	float get_playing_speed() const;
	void set_default_blend_time(double p_default) { default_blend_time = p_default; }
	double get_default_blend_time() const { return default_blend_time; }

	double get_current_animation_position() const;
	double get_current_animation_length() const;
	void seek(double p_seconds, bool p_update = false, bool p_update_only = false);

protected:
	void _standin_notification(int p_what) override;
	static void _bind_methods();
	void process_animation(double p_delta) override;

private:
	struct Playback {
		Ref<Animation> animation;
		double position = 0.0;
		float speed_scale = 1.0f;
	};

	// Moves the current animation on by p_delta seconds of play and notes whether it reached its end.
	void advance_playback(double p_delta, bool p_just_started);
	// Sets what the value tracks' keys say for a playback from p_from to p_to.
	void apply_value_tracks(double p_from, double p_to, bool p_just_started, bool p_wrapped);
	void finish_or_play_next();

	Playback current;
	StringName assigned;
	std::deque<StringName> playback_queue;
	String autoplay;
	float speed_scale = 1.0f;
	double default_blend_time = 0.0;
	bool playing = false;
	// Set by play(): the first step after it advances nothing.
	bool started = false;
	bool end_reached = false;
	bool end_notify = false;
};

} // namespace godot
