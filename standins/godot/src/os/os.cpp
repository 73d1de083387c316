/*
 * Implements the OS singleton for test runs. Feature tags live in a set seeded with a desktop
 * Linux list, and set_feature() adds or removes tags. request_permission() returns a stored
 * answer. _standin_reset() puts the tags, that answer and the command-line arguments back to their
 * starting values.
 */
#include <godot_cpp/classes/os.hpp>
#include <godot_cpp/core/class_db.hpp>

namespace godot {

namespace {

// What a desktop Linux build reports of itself.
std::set<String> default_features() {
	return { "linux", "pc", "x86_64", "64" };
}

} // namespace

OS::OS() :
		features(default_features()) {}

OS *OS::get_singleton() {
	// Created on first use and never freed, so the singleton lasts until the process exits.
	static OS *singleton = memnew(OS);
	return singleton;
}

bool OS::has_feature(const String &p_feature) const {
	return features.contains(p_feature);
}

bool OS::request_permission(const String &p_name) {
	(void)p_name;
	// The name is ignored, so every permission gets the same answer.
	return permission_answer;
}

void OS::set_feature(const String &p_feature, bool p_present) {
	if (p_present) {
		features.insert(p_feature);
	} else {
		features.erase(p_feature);
	}
}

void OS::_standin_reset() {
	features = default_features();
	permission_answer = true;
	cmdline_args = PackedStringArray();
}

void OS::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_feature", "tag_name"), &OS::has_feature);
	ClassDB::bind_method(D_METHOD("request_permission", "name"), &OS::request_permission);
	ClassDB::bind_method(D_METHOD("get_name"), &OS::get_name);
	ClassDB::bind_method(D_METHOD("get_cmdline_args"), &OS::get_cmdline_args);
}

} // namespace godot
