#pragma once

#include <godot_cpp/variant/string.hpp>

#include <compare>
#include <functional>

namespace godot {

// A name: compared and hashed as its text. The engine interns names; a copy of the text is
// enough here and keeps names safe to build on any thread.
class StringName {
public:
	StringName() = default;
	StringName(const char *p_name) :
			StringName(String(p_name)) {}
	StringName(const String &p_name) :
			name(p_name), name_hash(p_name.hash()) {}

	bool is_empty() const { return name.is_empty(); }
	const String &to_string() const { return name; }
	uint32_t hash() const { return name_hash; }

	friend bool operator==(const StringName &p_a, const StringName &p_b) {
		return p_a.name_hash == p_b.name_hash && p_a.name == p_b.name;
	}
	friend std::strong_ordering operator<=>(const StringName &p_a, const StringName &p_b) { return p_a.name <=> p_b.name; }
	friend bool operator==(const StringName &p_a, const String &p_b) { return p_a.name == p_b; }
	friend bool operator==(const StringName &p_a, const char *p_b) { return p_a.name == p_b; }

private:
	String name;
	uint32_t name_hash = String().hash();
};

inline String::String(const StringName &p_name) :
		String(p_name.to_string()) {}

} // namespace godot

template <>
struct std::hash<godot::StringName> {
	size_t operator()(const godot::StringName &p_name) const noexcept { return p_name.hash(); }
};
