#pragma once

#include <godot_cpp/classes/object.hpp>

#include <set>

namespace godot {

namespace standin {
struct OSAccess;
struct SingletonAccess;
} // namespace standin

// The operating system's singleton, as a desktop Linux machine answers by default: no "mobile",
// "android" or "ios" feature, and every permission granted. Tests change the answers.
class OS : public Object {
	GDSTANDIN_ENGINE_CLASS(OS, Object)
	friend struct standin::OSAccess;
	friend struct standin::SingletonAccess;

public:
	static OS *get_singleton();

	bool has_feature(const String &p_feature) const;
	bool request_permission(const String &p_name);
	String get_name() const { return "Linux"; }
	PackedStringArray get_cmdline_args() const { return cmdline_args; }

protected:
	static void _bind_methods();

private:
	OS();

	// Engine side (standin::OSAccess): settings for tests and the runner.
	void set_feature(const String &p_feature, bool p_present);
	void set_permission_answer(bool p_granted) { permission_answer = p_granted; }
	void set_cmdline_args(const PackedStringArray &p_args) { cmdline_args = p_args; }
	// Features, permission answer and arguments back to their defaults.
	void _standin_reset();

	std::set<String> features;
	PackedStringArray cmdline_args;
	bool permission_answer = true;
};

} // namespace godot
