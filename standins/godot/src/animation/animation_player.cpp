/*
 * Plays one animation resource at a time, writes the keyed values of its value tracks onto
 * properties of nodes under the root node, and chains queued animations. play() and its wrappers
 * pick the animation, its start position and a signed per-playback speed. process_animation() then
 * advances the position each step through advance_playback(), which applies the loop mode and
 * passes the interval it covered to apply_value_tracks(). The flags started, end_reached and
 * end_notify are shared between these calls. started keeps the first step at the start position,
 * and end_reached, while set, lets finish_or_play_next() start the next queued animation without
 * play() clearing the queue.
 */
#include <godot_cpp/classes/animation_player.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/core/math.hpp>

#include <cmath>
#include <vector>

namespace godot {

namespace {

// The engine's comparisons of playback positions: within its epsilon counts as equal.
bool is_less_approx(double p_a, double p_b) {
	// Strict, outside the epsilon: a position a hair below the length does not count as before the
	// end.
	return p_a < p_b && !Math::is_equal_approx(p_a, p_b);
}
bool is_greater_approx(double p_a, double p_b) {
	return p_a > p_b && !Math::is_equal_approx(p_a, p_b);
}
bool is_less_or_equal_approx(double p_a, double p_b) {
	// The inclusive forms also pass when both values are equal within the epsilon.
	return p_a < p_b || Math::is_equal_approx(p_a, p_b);
}
bool is_greater_or_equal_approx(double p_a, double p_b) {
	return p_a > p_b || Math::is_equal_approx(p_a, p_b);
}

// Back and forth over [0, length].
double pingpong(double p_value, double p_length) {
	// A zero length would divide by zero below, so the position is pinned to 0.
	if (p_length == 0.0) {
		return 0.0;
	}
	// Example with length 1: value 1.2 gives phase 0.1 and |0.2 − 1| = 0.8, so the overshoot is
	// reflected back from the end; value -0.3 gives phase -0.65, fraction 0.35 and |0.7 − 1| =
	// 0.3.
	const double phase = (p_value - p_length) / (p_length * 2.0);
	return std::abs((phase - std::floor(phase)) * p_length * 2.0 - p_length);
}

} // namespace

void AnimationPlayer::play(const StringName &p_name, double p_custom_blend, float p_custom_speed, bool p_from_end) {
	(void)p_custom_blend; // values are not blended
	// An empty name replays the assigned animation, so play() with no name resumes or restarts
	// whatever was last set.
	const StringName animation_name = p_name.is_empty() ? assigned : p_name;
	// A missing name changes nothing: the queue, position and flags stay as they were.
	ERR_FAIL_COND_MSG(!has_animation(animation_name), "Animation not found: " + String(animation_name) + ".");

	current.animation = get_animation(animation_name);
	// Stored signed; play_backwards passes -1, and advance_playback multiplies it by the node-wide
	// speed_scale.
	current.speed_scale = p_custom_speed;
	// A queued animation starts from the end step, which keeps the rest of the queue.
	if (!end_reached) {
		playback_queue.clear();
	}
	const double length = current.animation->get_length();
	// Switching to another animation always starts it at the edge it plays from: 0 forward, its
	// length with from_end.
	if (assigned != animation_name) {
		current.position = p_from_end ? length : 0.0;
		assigned = animation_name;
		emit_signal("current_animation_changed", String(assigned));
	} else if (p_from_end && Math::is_zero_approx(current.position)) {
		// Replaying the same animation backwards from 0 jumps to its end, and replaying it
		// forwards from its end rewinds to 0, so a finished one-shot can play again.
		current.position = length;
	} else if (!p_from_end && Math::is_equal_approx(current.position, length)) {
		current.position = 0.0;
	} else if (playing) {
		// Same animation, already playing, somewhere in between: nothing restarts and no signal is
		// emitted.
		return;
	}
	// The next process step applies the keys at the start position without moving it.
	started = true;
	set_processing(true);
	playing = true;
	emit_signal("animation_started", assigned);
}

void AnimationPlayer::play_backwards(const StringName &p_name, double p_custom_blend) {
	// Speed -1 with from_end: starts at the end and runs toward 0 at the node's speed_scale.
	play(p_name, p_custom_blend, -1.0f, true);
}

void AnimationPlayer::queue(const StringName &p_name) {
	if (!is_playing()) {
		play(p_name);
	} else {
		// Names are checked only when finish_or_play_next plays them.
		playback_queue.push_back(p_name);
	}
}

PackedStringArray AnimationPlayer::get_queue() const {
	PackedStringArray names;
	for (const StringName &animation_name : playback_queue) {
		names.push_back(String(animation_name));
	}
	return names;
}

void AnimationPlayer::pause() {
	// Unlike stop(), the animation and position stay, so play() with no name continues from here;
	// the queue is still dropped.
	set_processing(false);
	playback_queue.clear();
	playing = false;
}

void AnimationPlayer::stop(bool p_keep_state) {
	(void)p_keep_state; // what the tracks set stays either way
	// assigned is kept, so seek() can reload it and play() with an empty name restarts it.
	current.position = 0.0;
	current.animation.unref();
	current.speed_scale = 1.0f;
	emit_signal("current_animation_changed", String());
	set_processing(false);
	playback_queue.clear();
	playing = false;
}

String AnimationPlayer::get_current_animation() const {
	// Empty while paused or stopped, even though assigned still names the last animation.
	return playing ? String(assigned) : String();
}

void AnimationPlayer::set_current_animation(const String &p_animation) {
	// Setting the property to "[stop]" or to empty stops playback.
	if (p_animation == String("[stop]") || p_animation.is_empty()) {
		stop();
	} else if (!is_playing()) {
		play(p_animation);
	} else if (String(assigned) != p_animation) {
		const float speed = current.speed_scale;
		// The current signed speed carries over, and a negative speed passes from_end, so a
		// backwards playback enters the new animation at its end. Setting the name that already
		// plays does nothing.
		play(p_animation, -1.0, speed, std::signbit(speed));
	}
}

void AnimationPlayer::set_assigned_animation(const String &p_animation) {
	if (is_playing()) {
		const float speed = current.speed_scale;
		// While playing this acts like a switch, but the same name also reaches play(), which
		// returns early unless the position sits at the end it starts from.
		play(p_animation, -1.0, speed, std::signbit(speed));
		return;
	}
	ERR_FAIL_COND_MSG(!has_animation(p_animation), "Animation not found: " + p_animation + ".");
	// Not playing: the animation becomes current at 0 without starting, so its length can be read
	// and seek() can apply it.
	current.position = 0.0;
	current.animation = get_animation(p_animation);
	assigned = p_animation;
	emit_signal("current_animation_changed", String(assigned));
}

void AnimationPlayer::set_autoplay(const String &p_name) {
	// Autoplay is read only on NOTIFICATION_READY, so at runtime a later change only warns.
	if (is_inside_tree() && !Engine::get_singleton()->is_editor_hint()) {
		WARN_PRINT("Setting autoplay after the node has been added to the scene has no effect.");
	}
	autoplay = p_name;
}

float AnimationPlayer::get_playing_speed() const {
	// Example: speed_scale 2 during a play_backwards playback gives 2 · -1 = -2.
	return playing ? speed_scale * current.speed_scale : 0.0f;
}

double AnimationPlayer::get_current_animation_position() const {
	// Without a current animation, as after stop(), an error is logged and 0 is returned.
	ERR_FAIL_COND_V_MSG(current.animation.is_null(), 0, "AnimationPlayer has no current animation.");
	return current.position;
}

double AnimationPlayer::get_current_animation_length() const {
	ERR_FAIL_COND_V_MSG(current.animation.is_null(), 0, "AnimationPlayer has no current animation.");
	return current.animation->get_length();
}

void AnimationPlayer::seek(double p_seconds, bool p_update, bool p_update_only) {
	(void)p_update_only;
	// While is_active() is false the seek is ignored and the position stays.
	if (!is_active()) {
		return;
	}
	if (started) {
		// A play() that has not been processed yet is settled first, so its start keys are written
		// before the position moves.
		process_animation(0.0);
	}
	// The position is stored even when no animation can be loaded below.
	current.position = p_seconds;
	if (current.animation.is_null()) {
		ERR_FAIL_COND_MSG(!assigned.is_empty() && !has_animation(assigned), "Animation not found: " + String(assigned) + ".");
		if (assigned.is_empty()) {
			return;
		}
		// After stop() the assigned animation is reloaded, so seeking revives it without playing.
		current.animation = get_animation(assigned);
	}
	if (p_update) {
		// A zero step writes the holding key of continuous tracks at the new position; discrete
		// tracks set nothing, because no key lies after an unchanged position.
		process_animation(0.0);
	}
}

void AnimationPlayer::process_animation(double p_delta) {
	if (current.animation.is_null()) {
		// Nothing to step, so processing stays off until the next play().
		set_processing(false);
		return;
	}
	// The end flags live for this one step only: advance_playback sets them and
	// finish_or_play_next reads them.
	end_reached = false;
	end_notify = false;
	const bool just_started = started;
	started = false;
	const Ref<Animation> stepped = current.animation;
	advance_playback(p_delta, just_started);
	// A handler that switched animations meanwhile decides what plays.
	if (end_reached && current.animation == stepped) {
		finish_or_play_next();
	}
	// Cleared again so that a play() called outside a step clears the queue as usual.
	end_reached = false;
	end_notify = false;
}

void AnimationPlayer::advance_playback(double p_delta, bool p_just_started) {
	// The sign of the product decides the direction; through signbit a speed of -0.0 also counts
	// as backwards.
	const double speed = static_cast<double>(speed_scale) * static_cast<double>(current.speed_scale);
	const bool backwards = std::signbit(speed);
	const double length = current.animation->get_length();
	const double previous = current.position;
	// On the first step after play() no time passes, so the keys at the start point are written
	// first.
	double next = previous + (p_just_started ? 0.0 : p_delta * speed);

	switch (current.animation->get_loop_mode()) {
		case Animation::LOOP_NONE:
			// Clamped into [0, length]. Example with length 1: previous 0.9 and a step of 0.2 give
			// 1.1, clamped to 1.0, which sets end_reached and end_notify.
			if (is_less_approx(next, 0.0)) {
				next = 0.0;
			} else if (is_greater_approx(next, length)) {
				next = length;
			}
			if (!backwards && is_less_or_equal_approx(previous, length) && Math::is_equal_approx(next, length)) {
				next = length;
				end_reached = true;
				end_notify = is_less_approx(previous, length); // not when it was at the end already
			}
			if (backwards && is_greater_or_equal_approx(previous, 0.0) && Math::is_equal_approx(next, 0.0)) {
				next = 0.0;
				end_reached = true;
				end_notify = is_greater_approx(previous, 0.0);
			}
			break;
		case Animation::LOOP_LINEAR:
			// Example with length 2: 1.8 + 0.5 = 2.3 wraps to 0.3, and backwards 0.2 − 0.5 = -0.3
			// wraps to 1.7. This mode never sets end_reached, so playback goes on until it is
			// paused or stopped.
			next = Math::fposmod(next, length);
			break;
		case Animation::LOOP_PINGPONG:
			// Turning at either end flips the direction of this playback.
			if ((is_less_approx(next, 0.0) && is_greater_or_equal_approx(previous, 0.0)) ||
					(is_greater_approx(next, length) && is_less_or_equal_approx(previous, length))) {
				// Flips the stored speed so the next step runs the other way; pingpong() below
				// reflects the position itself.
				current.speed_scale = -current.speed_scale;
			}
			next = pingpong(next, length);
			break;
	}
	current.position = next;
	// A wrap shows up as movement against the direction of play, for example forward from 1.8 to
	// 0.3.
	const bool wrapped = current.animation->get_loop_mode() == Animation::LOOP_LINEAR &&
			(backwards ? next > previous : next < previous);
	apply_value_tracks(previous, next, p_just_started, wrapped);
}

// Only enabled value tracks are written, and no values are interpolated: a continuous track takes
// the value of a single key.
void AnimationPlayer::apply_value_tracks(double p_from, double p_to, bool p_just_started, bool p_wrapped) {
	const Ref<Animation> animation = current.animation;
	Node *root = get_node_or_null(get_root_node());
	// With no root node or no tracks, nothing is written.
	if (root == nullptr || animation->get_track_count() == 0) {
		return;
	}
	const double length = animation->get_length();
	// A wrapped step runs against its numeric order: forward from 1.8 to 0.3 has p_to < p_from, so
	// backwards comes out false.
	const bool backwards = p_to < p_from ? !p_wrapped : p_wrapped;
	// Whether a key at p_time lies on the way from p_from to p_to (its end included).
	const auto passed = [&](double p_time) {
		if (!backwards) {
			// Forward, the keys lie in (p_from, p_to], or for a wrap in (p_from, length] plus
			// those at or before p_to; backwards mirrors this. A key exactly at the old position
			// is not written again.
			return p_wrapped ? (p_time > p_from && p_time <= length) || p_time <= p_to : p_time > p_from && p_time <= p_to;
		}
		return p_wrapped ? (p_time < p_from && p_time >= 0.0) || p_time >= p_to : p_time < p_from && p_time >= p_to;
	};
	for (int32_t track = 0; track < animation->get_track_count(); ++track) {
		if (animation->track_get_type(track) != Animation::TYPE_VALUE || !animation->track_is_enabled(track)) {
			continue;
		}
		const int32_t key_count = animation->track_get_key_count(track);
		// The last key at or before the new position (in the direction of play).
		int32_t holding = -1;
		// The highest index whose time is at or before p_to wins, whatever the direction; -1 when
		// every key comes later.
		for (int32_t key = 0; key < key_count; ++key) {
			if (animation->track_get_key_time(track, key) <= p_to) {
				holding = key;
			}
		}
		std::vector<int32_t> to_set;
		// Non-discrete tracks, and every track on a first step, take just the holding key.
		// Discrete tracks take each key the step passed, in index order, so the last of them is
		// written last.
		if (animation->value_track_get_update_mode(track) != Animation::UPDATE_DISCRETE || p_just_started) {
			if (holding >= 0) {
				to_set.push_back(holding);
			}
		} else {
			for (int32_t key = 0; key < key_count; ++key) {
				if (passed(animation->track_get_key_time(track, key))) {
					to_set.push_back(key);
				}
			}
		}
		if (to_set.empty()) {
			continue;
		}
		// The node part of the path resolves below the root node and the subnames name the
		// property: "Sprite:modulate" sets modulate on the node Sprite.
		const NodePath path = animation->track_get_path(track);
		Node *target = root->get_node_or_null(NodePath(path.get_concatenated_names()));
		const StringName property = path.get_concatenated_subnames();
		// Unresolved nodes and paths without a property are skipped silently.
		if (target == nullptr || property.is_empty()) {
			continue;
		}
		for (const int32_t key : to_set) {
			target->set(property, animation->track_get_key_value(track, key));
		}
	}
}

void AnimationPlayer::finish_or_play_next() {
	// end_reached is still set here, so play() keeps the rest of the queue; the front is removed
	// only after play() has run.
	if (!playback_queue.empty()) {
		// Captured before play() overwrites assigned, for the animation_changed signal.
		const StringName previous = assigned;
		// Queueing the animation that plays forward restarts it: play() finds the position at the
		// length and rewinds it to 0.
		play(playback_queue.front());
		playback_queue.pop_front();
		// Signals fire only when this step crossed the end, not when it started there.
		if (end_notify) {
			emit_signal("animation_changed", previous, assigned);
		}
		return;
	}
	// With an empty queue, playback stops at the end position, which is kept for a later play().
	playing = false;
	set_processing(false);
	if (end_notify) {
		emit_signal("animation_finished", assigned);
	}
}

void AnimationPlayer::_standin_notification(int p_what) {
	AnimationMixer::_standin_notification(p_what);
	// Only at runtime, and only if the autoplay name is an animation of this mixer.
	if (p_what == NOTIFICATION_READY && !Engine::get_singleton()->is_editor_hint() && has_animation(autoplay)) {
		play(autoplay);
		// Settles the start now, so the first frame already advances.
		process_animation(0.0);
	}
}

void AnimationPlayer::_bind_methods() {
	// Defaults: custom_blend -1, custom_speed 1, forward.
	ClassDB::bind_method(D_METHOD("play", "name", "custom_blend", "custom_speed", "from_end"), &AnimationPlayer::play,
			StringName(), -1.0, 1.0, false);
	ClassDB::bind_method(D_METHOD("play_backwards", "name", "custom_blend"), &AnimationPlayer::play_backwards, StringName(),
			-1.0);
	ClassDB::bind_method(D_METHOD("queue", "name"), &AnimationPlayer::queue);
	ClassDB::bind_method(D_METHOD("get_queue"), &AnimationPlayer::get_queue);
	ClassDB::bind_method(D_METHOD("clear_queue"), &AnimationPlayer::clear_queue);
	ClassDB::bind_method(D_METHOD("pause"), &AnimationPlayer::pause);
	ClassDB::bind_method(D_METHOD("stop", "keep_state"), &AnimationPlayer::stop, false);
	ClassDB::bind_method(D_METHOD("is_playing"), &AnimationPlayer::is_playing);
	ClassDB::bind_method(D_METHOD("set_current_animation", "animation"), &AnimationPlayer::set_current_animation);
	ClassDB::bind_method(D_METHOD("get_current_animation"), &AnimationPlayer::get_current_animation);
	ClassDB::bind_method(D_METHOD("set_assigned_animation", "animation"), &AnimationPlayer::set_assigned_animation);
	ClassDB::bind_method(D_METHOD("get_assigned_animation"), &AnimationPlayer::get_assigned_animation);
	ClassDB::bind_method(D_METHOD("set_autoplay", "name"), &AnimationPlayer::set_autoplay);
	ClassDB::bind_method(D_METHOD("get_autoplay"), &AnimationPlayer::get_autoplay);
	ClassDB::bind_method(D_METHOD("set_speed_scale", "speed"), &AnimationPlayer::set_speed_scale);
	ClassDB::bind_method(D_METHOD("get_speed_scale"), &AnimationPlayer::get_speed_scale);
	ClassDB::bind_method(D_METHOD("get_playing_speed"), &AnimationPlayer::get_playing_speed);
	ClassDB::bind_method(D_METHOD("set_default_blend_time", "sec"), &AnimationPlayer::set_default_blend_time);
	ClassDB::bind_method(D_METHOD("get_default_blend_time"), &AnimationPlayer::get_default_blend_time);
	ClassDB::bind_method(D_METHOD("get_current_animation_position"), &AnimationPlayer::get_current_animation_position);
	ClassDB::bind_method(D_METHOD("get_current_animation_length"), &AnimationPlayer::get_current_animation_length);
	ClassDB::bind_method(D_METHOD("seek", "seconds", "update", "update_only"), &AnimationPlayer::seek, false, false);

	// current_animation is shown in the editor but not stored; assigned_animation is neither shown
	// nor stored; autoplay is stored but hidden.
	ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "current_animation", PROPERTY_HINT_ENUM, "", PROPERTY_USAGE_EDITOR),
			"set_current_animation", "get_current_animation");
	ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "assigned_animation", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
			"set_assigned_animation", "get_assigned_animation");
	ADD_PROPERTY(PropertyInfo(Variant::STRING_NAME, "autoplay", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NO_EDITOR),
			"set_autoplay", "get_autoplay");
	// Length and position have no setter, so they are read-only.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "current_animation_length", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "",
			"get_current_animation_length");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "current_animation_position", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE),
			"", "get_current_animation_position");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "playback_default_blend_time", PROPERTY_HINT_RANGE, "0,4096,0.01,suffix:s"),
			"set_default_blend_time", "get_default_blend_time");
	// The slider spans -4 to 4, but or_less and or_greater allow any speed; negative ones play
	// backwards.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "speed_scale", PROPERTY_HINT_RANGE, "-4,4,0.001,or_less,or_greater"),
			"set_speed_scale", "get_speed_scale");

	// current_animation_changed passes a String and animation_changed passes two StringNames,
	// which matches the values the emitting calls pass.
	ADD_SIGNAL(MethodInfo("current_animation_changed", PropertyInfo(Variant::STRING, "name")));
	ADD_SIGNAL(MethodInfo("animation_changed", PropertyInfo(Variant::STRING_NAME, "old_name"),
			PropertyInfo(Variant::STRING_NAME, "new_name")));
}

} // namespace godot
