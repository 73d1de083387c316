/*
 * Holds a node path already parsed into a list of names, a list of subnames and an absolute flag;
 * the String constructor parses, and operator String rebuilds the text. Equality compares the
 * parsed parts, while hashing hashes the rebuilt text.
 */
#pragma once

#include <godot_cpp/variant/string_name.hpp>

#include <vector>

namespace godot {

// "a/b", "/root/X", "..", "." and "a/b:sub:prop": names split at '/', subnames after ':'.
class NodePath {
public:
	NodePath() = default;
	NodePath(const char *p_path) :
			NodePath(String(p_path)) {}
	NodePath(const String &p_path);
	NodePath(const StringName &p_path) :
			NodePath(String(p_path)) {}

	bool is_absolute() const { return absolute; }
	// An absolute path with no names, such as "/", is not empty.
	bool is_empty() const { return !absolute && names.empty() && subnames.empty(); }
	int64_t get_name_count() const { return static_cast<int64_t>(names.size()); }
	StringName get_name(int64_t p_index) const;
	int64_t get_subname_count() const { return static_cast<int64_t>(subnames.size()); }
	StringName get_subname(int64_t p_index) const;
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;

	operator String() const;
	// Rebuilds the text on every call, so hashing costs a string build.
	uint32_t hash() const { return String(*this).hash(); }

	bool operator==(const NodePath &p_other) const = default;

private:
	std::vector<StringName> names;
	std::vector<StringName> subnames;
	bool absolute = false;
};

} // namespace godot

template <>
struct std::hash<godot::NodePath> {
	size_t operator()(const godot::NodePath &p_path) const noexcept { return p_path.hash(); }
};
