/*
 * Keeps an Animation as an ordered list of tracks, each with a type, node path, enabled flag,
 * update mode and time-sorted keys; only value tracks accept keys. Scene-file properties of the
 * form "tracks/<index>/<field>" reach the tracks through _standin_set_unlisted and
 * set_track_field. A "type" field at the next free index appends a track, so each track's "type"
 * must come before its other fields and tracks must arrive in index order. Keys hold their value
 * with no easing, and _bind_methods exposes the methods together with the length, loop_mode and
 * step properties.
 */
#include <godot_cpp/classes/animation.hpp>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>

#include <algorithm>
#include <array>
#include <string_view>

namespace godot {

namespace {

// The names the scene files give the track types, in TrackType order.
constexpr std::array<std::string_view, 9> TRACK_TYPE_NAMES = { "value", "position_3d", "rotation_3d", "scale_3d",
	"blend_shape", "method", "bezier", "audio", "animation" };

constexpr const char *TRACKS_PREFIX = "tracks/";

} // namespace

void Animation::set_length(double p_time_sec) {
	// Lengths below MIN_LENGTH, zero and negatives included, become MIN_LENGTH.
	length = p_time_sec < MIN_LENGTH ? MIN_LENGTH : p_time_sec;
}

int32_t Animation::add_track(TrackType p_type, int32_t p_at_position) {
	// Any out-of-range position, including the bound default of -1, appends; with 3 tracks,
	// add_track(t, 7) inserts at 3 and returns 3.
	if (p_at_position < 0 || p_at_position >= get_track_count()) {
		p_at_position = get_track_count();
	}
	Track track;
	track.type = p_type;
	tracks.insert(tracks.begin() + p_at_position, track);
	return p_at_position;
}

void Animation::remove_track(int32_t p_track_idx) {
	ERR_FAIL_INDEX(p_track_idx, get_track_count());
	tracks.erase(tracks.begin() + p_track_idx);
}

Animation::TrackType Animation::track_get_type(int32_t p_track_idx) const {
	// An invalid index logs an error and returns TYPE_VALUE.
	ERR_FAIL_INDEX_V(p_track_idx, get_track_count(), TYPE_VALUE);
	return tracks[static_cast<size_t>(p_track_idx)].type;
}

void Animation::track_set_path(int32_t p_track_idx, const NodePath &p_path) {
	ERR_FAIL_INDEX(p_track_idx, get_track_count());
	tracks[static_cast<size_t>(p_track_idx)].path = p_path;
}

NodePath Animation::track_get_path(int32_t p_track_idx) const {
	ERR_FAIL_INDEX_V(p_track_idx, get_track_count(), NodePath());
	return tracks[static_cast<size_t>(p_track_idx)].path;
}

void Animation::track_set_enabled(int32_t p_track_idx, bool p_enabled) {
	ERR_FAIL_INDEX(p_track_idx, get_track_count());
	tracks[static_cast<size_t>(p_track_idx)].enabled = p_enabled;
}

bool Animation::track_is_enabled(int32_t p_track_idx) const {
	ERR_FAIL_INDEX_V(p_track_idx, get_track_count(), false);
	return tracks[static_cast<size_t>(p_track_idx)].enabled;
}

int32_t Animation::track_insert_key(int32_t p_track_idx, double p_time, const Variant &p_key, float p_transition) {
	(void)p_transition; // keys hold until the next one: nothing is eased
	ERR_FAIL_INDEX_V(p_track_idx, get_track_count(), -1);
	Track &track = tracks[static_cast<size_t>(p_track_idx)];
	// Tracks of any other type get no keys and return -1 without an error.
	if (track.type != TYPE_VALUE) {
		return -1;
	}
	// A binary search keeps keys sorted by time. With keys at 0.0 and 1.0, inserting at 0.5
	// returns 1; inserting at 1.0 again overwrites that key's value and returns 2.
	const auto at = std::lower_bound(track.keys.begin(), track.keys.end(), p_time,
			[](const Key &p_key_at, double p_at) { return p_key_at.time < p_at; });
	if (at != track.keys.end() && at->time == p_time) {
		at->value = p_key;
		return static_cast<int32_t>(at - track.keys.begin());
	}
	return static_cast<int32_t>(track.keys.insert(at, Key{ p_time, p_key }) - track.keys.begin());
}

int32_t Animation::track_get_key_count(int32_t p_track_idx) const {
	ERR_FAIL_INDEX_V(p_track_idx, get_track_count(), -1);
	return static_cast<int32_t>(tracks[static_cast<size_t>(p_track_idx)].keys.size());
}

double Animation::track_get_key_time(int32_t p_track_idx, int32_t p_key_idx) const {
	// An invalid track or key index logs an error and gives -1 as the time.
	ERR_FAIL_INDEX_V(p_track_idx, get_track_count(), -1);
	const Track &track = tracks[static_cast<size_t>(p_track_idx)];
	ERR_FAIL_INDEX_V(p_key_idx, static_cast<int32_t>(track.keys.size()), -1);
	return track.keys[static_cast<size_t>(p_key_idx)].time;
}

Variant Animation::track_get_key_value(int32_t p_track_idx, int32_t p_key_idx) const {
	ERR_FAIL_INDEX_V(p_track_idx, get_track_count(), Variant());
	const Track &track = tracks[static_cast<size_t>(p_track_idx)];
	ERR_FAIL_INDEX_V(p_key_idx, static_cast<int32_t>(track.keys.size()), Variant());
	return track.keys[static_cast<size_t>(p_key_idx)].value;
}

void Animation::value_track_set_update_mode(int32_t p_track_idx, UpdateMode p_mode) {
	ERR_FAIL_INDEX(p_track_idx, get_track_count());
	tracks[static_cast<size_t>(p_track_idx)].update_mode = p_mode;
}

Animation::UpdateMode Animation::value_track_get_update_mode(int32_t p_track_idx) const {
	ERR_FAIL_INDEX_V(p_track_idx, get_track_count(), UPDATE_CONTINUOUS);
	return tracks[static_cast<size_t>(p_track_idx)].update_mode;
}

bool Animation::_standin_set_unlisted(const StringName &p_property, const Variant &p_value) {
	const std::string name = String(p_property).utf8().get_data();
	const std::string_view view(name);
	if (!view.starts_with(TRACKS_PREFIX)) {
		return false;
	}
	const std::string_view rest = view.substr(std::string_view(TRACKS_PREFIX).size());
	const size_t slash = rest.find('/');
	// Needs a non-empty index followed by a field, so "tracks/2" and "tracks//type" return false
	// and the property counts as unhandled.
	if (slash == std::string_view::npos || slash == 0) {
		return false;
	}
	int32_t index = 0;
	for (const char digit : rest.substr(0, slash)) {
		// Rejects non-digits. Because an index already over 100000 is never extended, the largest
		// value parsed is 1000009, far from int32_t overflow.
		if (digit < '0' || digit > '9' || index > 100000) {
			return false;
		}
		index = index * 10 + (digit - '0');
	}
	// The field is everything after the first slash: "tracks/2/keys" gives index 2 and field
	// "keys".
	return set_track_field(index, String(std::string(rest.substr(slash + 1)).c_str()), p_value);
}

bool Animation::set_track_field(int32_t p_track_idx, const String &p_field, const Variant &p_value) {
	if (p_field == String("type")) {
		// As the engine: the next index adds a track, an existing one changes its type.
		const std::string type_name = String(p_value).utf8().get_data();
		// The index into TRACK_TYPE_NAMES becomes the TrackType, so that array must stay in enum
		// order.
		const auto found = std::find(TRACK_TYPE_NAMES.begin(), TRACK_TYPE_NAMES.end(), type_name);
		ERR_FAIL_COND_V_MSG(found == TRACK_TYPE_NAMES.end(), false, "Unknown track type: " + String(p_value) + ".");
		const auto type = static_cast<TrackType>(found - TRACK_TYPE_NAMES.begin());
		// A gap fails: a type for index 3 while only 2 tracks exist is refused.
		ERR_FAIL_COND_V(p_track_idx > get_track_count(), false);
		if (p_track_idx == get_track_count()) {
			add_track(type);
		} else {
			// The whole track is replaced, so the path, flag, mode and keys it had before are
			// lost.
			tracks[static_cast<size_t>(p_track_idx)] = Track{ type, {}, true, UPDATE_CONTINUOUS, {} };
		}
		return true;
	}
	// Every field other than "type" needs the track to exist already.
	ERR_FAIL_INDEX_V(p_track_idx, get_track_count(), false);
	if (p_field == String("path")) {
		track_set_path(p_track_idx, p_value.operator NodePath());
	} else if (p_field == String("enabled")) {
		track_set_enabled(p_track_idx, p_value.operator bool());
	} else if (p_field == String("keys")) {
		// Keys given for tracks that are not value tracks are accepted and dropped.
		if (track_get_type(p_track_idx) == TYPE_VALUE) {
			set_value_track_keys(p_track_idx, p_value.operator Dictionary());
		}
	} else {
		// "imported", "interp", "loop_wrap" and the like: nothing to keep.
		return true;
	}
	return true;
}

void Animation::set_value_track_keys(int32_t p_track_idx, const Dictionary &p_keys) {
	// Expects a "times" float array and a "values" array of equal length, plus an optional
	// "update" mode that defaults to 0; a length mismatch logs an error and leaves the old keys in
	// place.
	const PackedFloat32Array times(p_keys.get("times", PackedFloat32Array()));
	const Array values(p_keys.get("values", Array()));
	ERR_FAIL_COND_MSG(times.size() != values.size(), "Value track keys: times and values differ in number.");
	Track &track = tracks[static_cast<size_t>(p_track_idx)];
	// The old keys are cleared and each time goes through track_insert_key, so the result is
	// sorted and a repeated time keeps the later value.
	track.keys.clear();
	track.update_mode = static_cast<UpdateMode>(static_cast<int64_t>(p_keys.get("update", 0)));
	for (int64_t i = 0; i < times.size(); ++i) {
		track_insert_key(p_track_idx, static_cast<double>(times.get(i)), values[i]);
	}
}

void Animation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_length", "time_sec"), &Animation::set_length);
	ClassDB::bind_method(D_METHOD("get_length"), &Animation::get_length);
	ClassDB::bind_method(D_METHOD("set_loop_mode", "loop_mode"), &Animation::set_loop_mode);
	ClassDB::bind_method(D_METHOD("get_loop_mode"), &Animation::get_loop_mode);
	ClassDB::bind_method(D_METHOD("set_step", "size_sec"), &Animation::set_step);
	ClassDB::bind_method(D_METHOD("get_step"), &Animation::get_step);
	// The default of -1 appends the track.
	ClassDB::bind_method(D_METHOD("add_track", "type", "at_position"), &Animation::add_track, -1);
	ClassDB::bind_method(D_METHOD("remove_track", "track_idx"), &Animation::remove_track);
	ClassDB::bind_method(D_METHOD("get_track_count"), &Animation::get_track_count);
	ClassDB::bind_method(D_METHOD("track_get_type", "track_idx"), &Animation::track_get_type);
	ClassDB::bind_method(D_METHOD("track_set_path", "track_idx", "path"), &Animation::track_set_path);
	ClassDB::bind_method(D_METHOD("track_get_path", "track_idx"), &Animation::track_get_path);
	ClassDB::bind_method(D_METHOD("track_set_enabled", "track_idx", "enabled"), &Animation::track_set_enabled);
	ClassDB::bind_method(D_METHOD("track_is_enabled", "track_idx"), &Animation::track_is_enabled);
	// The transition defaults to 1 and is ignored anyway.
	ClassDB::bind_method(D_METHOD("track_insert_key", "track_idx", "time", "key", "transition"),
			&Animation::track_insert_key, 1);
	ClassDB::bind_method(D_METHOD("track_get_key_count", "track_idx"), &Animation::track_get_key_count);
	ClassDB::bind_method(D_METHOD("track_get_key_time", "track_idx", "key_idx"), &Animation::track_get_key_time);
	ClassDB::bind_method(D_METHOD("track_get_key_value", "track_idx", "key_idx"), &Animation::track_get_key_value);
	ClassDB::bind_method(D_METHOD("value_track_set_update_mode", "track_idx", "mode"),
			&Animation::value_track_set_update_mode);
	ClassDB::bind_method(D_METHOD("value_track_get_update_mode", "track_idx"), &Animation::value_track_get_update_mode);

	// The range hint is only a hint; set_length's clamp is what enforces the minimum.
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "length", PROPERTY_HINT_RANGE, "0.001,99999,0.001,suffix:s"), "set_length",
			"get_length");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "loop_mode", PROPERTY_HINT_ENUM, "None,Linear,Ping-Pong"), "set_loop_mode",
			"get_loop_mode");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "step", PROPERTY_HINT_RANGE, "0,4096,0.001,suffix:s"), "set_step", "get_step");
}

} // namespace godot
