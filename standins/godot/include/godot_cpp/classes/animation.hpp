#pragma once

#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <vector>

namespace godot {

// An animation's timing (its length, how it loops and its key step) and its tracks. Only value
// tracks animate (see AnimationPlayer); tracks of the other types load and are kept without keys.
class Animation : public Resource {
	GDSTANDIN_ENGINE_CLASS(Animation, Resource)

public:
	enum LoopMode {
		LOOP_NONE = 0,
		LOOP_LINEAR = 1,
		LOOP_PINGPONG = 2,
	};

	enum TrackType {
		TYPE_VALUE = 0,
		TYPE_POSITION_3D = 1,
		TYPE_ROTATION_3D = 2,
		TYPE_SCALE_3D = 3,
		TYPE_BLEND_SHAPE = 4,
		TYPE_METHOD = 5,
		TYPE_BEZIER = 6,
		TYPE_AUDIO = 7,
		TYPE_ANIMATION = 8,
	};
	enum UpdateMode {
		UPDATE_CONTINUOUS = 0,
		UPDATE_DISCRETE = 1,
		UPDATE_CAPTURE = 2,
	};

	// Lengths below this become this, as in the engine.
	static constexpr double MIN_LENGTH = 0.001;

	void set_length(double p_time_sec);
	double get_length() const { return length; }
	void set_loop_mode(LoopMode p_loop_mode) { loop_mode = p_loop_mode; }
	LoopMode get_loop_mode() const { return loop_mode; }
	void set_step(double p_size_sec) { step = p_size_sec; }
	double get_step() const { return step; }

	// At the end, or before p_at_position; its index.
	int32_t add_track(TrackType p_type, int32_t p_at_position = -1);
	void remove_track(int32_t p_track_idx);
	int32_t get_track_count() const { return static_cast<int32_t>(tracks.size()); }
	TrackType track_get_type(int32_t p_track_idx) const;
	// A node path, then the property after ':' ("../Area:monitoring").
	void track_set_path(int32_t p_track_idx, const NodePath &p_path);
	NodePath track_get_path(int32_t p_track_idx) const;
	void track_set_enabled(int32_t p_track_idx, bool p_enabled);
	bool track_is_enabled(int32_t p_track_idx) const;
	// Keys stay in time order; a key at the time of another replaces it. Only value tracks hold
	// keys here. Its index.
	int32_t track_insert_key(int32_t p_track_idx, double p_time, const Variant &p_key, float p_transition = 1);
	int32_t track_get_key_count(int32_t p_track_idx) const;
	double track_get_key_time(int32_t p_track_idx, int32_t p_key_idx) const;
	Variant track_get_key_value(int32_t p_track_idx, int32_t p_key_idx) const;
	void value_track_set_update_mode(int32_t p_track_idx, UpdateMode p_mode);
	UpdateMode value_track_get_update_mode(int32_t p_track_idx) const;

protected:
	static void _bind_methods();

private:
	struct Key {
		double time = 0.0;
		Variant value;
	};
	struct Track {
		TrackType type = TYPE_VALUE;
		NodePath path;
		bool enabled = true;
		UpdateMode update_mode = UPDATE_CONTINUOUS;
		std::vector<Key> keys;
	};

	// The scene files' "tracks/<index>/<field>" lines, as the engine's _set reads them.
	bool _standin_set_unlisted(const StringName &p_property, const Variant &p_value) override;
	bool set_track_field(int32_t p_track_idx, const String &p_field, const Variant &p_value);
	void set_value_track_keys(int32_t p_track_idx, const Dictionary &p_keys);

	std::vector<Track> tracks;
	double length = 1.0;
	LoopMode loop_mode = LOOP_NONE;
	double step = 1.0 / 30.0;
};

} // namespace godot
