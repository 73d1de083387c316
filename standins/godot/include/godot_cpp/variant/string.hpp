#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/variant/char_string.hpp>

#include <compare>
#include <cstdint>
#include <functional>
#include <string>

namespace godot {

class StringName;
class NodePath;
class PackedStringArray;

// Text as code points (UTF-32), so length() counts characters and every copy is deep: a String
// may be built on one thread and read on another.
class String {
public:
	String() = default;
	// Decodes each byte as one Latin-1 character, like the binding (not UTF-8: use utf8()).
	String(const char *p_latin1);
	String(const char32_t *p_text);
	String(const char32_t *p_text, int64_t p_length);
	String(const StringName &p_name);

	static String utf8(const char *p_utf8, int64_t p_length = -1);
	// Invalid sequences become U+FFFD, with one engine error print; returns ERR_INVALID_DATA then.
	Error parse_utf8(const char *p_utf8, int64_t p_length = -1);
	static String chr(char32_t p_char);
	static String num(double p_number, int p_decimals = -1);
	static String num_int64(int64_t p_number, int p_base = 10, bool p_capitalize_hex = false);
	static String num_uint64(uint64_t p_number, int p_base = 10, bool p_capitalize_hex = false);

	CharString utf8() const;
	CharString ascii() const;

	int64_t length() const { return static_cast<int64_t>(text.size()); }
	bool is_empty() const { return text.empty(); }
	const char32_t *ptr() const { return text.c_str(); }
	const std::u32string &code_points() const { return text; }

	const char32_t &operator[](int64_t p_index) const { return text[static_cast<size_t>(p_index)]; }
	char32_t &operator[](int64_t p_index) { return text[static_cast<size_t>(p_index)]; }

	String operator+(const String &p_other) const;
	String operator+(const char *p_other) const;
	String operator+(char32_t p_char) const;
	String &operator+=(const String &p_other);
	String &operator+=(const char *p_other);
	String &operator+=(char32_t p_char);

	bool begins_with(const String &p_prefix) const;
	bool ends_with(const String &p_suffix) const;
	int64_t find(const String &p_what, int64_t p_from = 0) const;
	int64_t find_char(char32_t p_char, int64_t p_from = 0) const;
	int64_t rfind(const String &p_what, int64_t p_from = -1) const;
	bool contains(const String &p_what) const { return find(p_what) >= 0; }
	String substr(int64_t p_from, int64_t p_length = -1) const;
	String left(int64_t p_length) const;
	String right(int64_t p_length) const;
	PackedStringArray split(const String &p_delimiter, bool p_allow_empty = true, int64_t p_maxsplit = 0) const;
	String strip_edges(bool p_left = true, bool p_right = true) const;
	String replace(const String &p_what, const String &p_forwhat) const;
	String to_lower() const;
	String to_upper() const;

	// The engine's lenient parse: digits accumulate, other characters are skipped, a '-' counts
	// only before the first non-zero digit, parsing stops at the first '.'.
	int64_t to_int() const;
	double to_float() const;
	// An optional sign (only when followed by something), then digits only.
	bool is_valid_int() const;
	bool is_valid_float() const;

	uint32_t hash() const;

	friend bool operator==(const String &p_a, const String &p_b) { return p_a.text == p_b.text; }
	friend std::strong_ordering operator<=>(const String &p_a, const String &p_b) { return p_a.text <=> p_b.text; }
	friend bool operator==(const String &p_a, const char *p_b) { return p_a == String(p_b); }
	friend bool operator==(const String &p_a, const char32_t *p_b) { return p_a == String(p_b); }

private:
	std::u32string text;
};

String operator+(const char *p_left, const String &p_right);
String operator+(const char32_t *p_left, const String &p_right);

// Engine-style shorthands.
String itos(int64_t p_value);
String rtos(double p_value);

} // namespace godot

template <>
struct std::hash<godot::String> {
	size_t operator()(const godot::String &p_string) const noexcept { return p_string.hash(); }
};

#include <godot_cpp/variant/packed_string_array.hpp>
