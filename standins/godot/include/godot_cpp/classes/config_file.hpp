#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/ref_counted.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <utility>
#include <vector>

namespace godot {

// Sections of key/value pairs in the engine's configuration text format. Sections and keys keep
// the order in which they were first set; keys outside any section (the section "") come first.
//
// Values: bool, int, float, String, StringName, NodePath, Vector2, Vector3, Rect2, Color,
// PackedStringArray and Arrays of these. set_value refuses other types with an engine error.
class ConfigFile : public RefCounted {
	GDSTANDIN_ENGINE_CLASS(ConfigFile, RefCounted)

public:
	ConfigFile() = default;

	// A nil value erases the key, and the section with its last key.
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	// p_default when absent; an absent key without a default is an engine error.
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;
	PackedStringArray get_sections() const;
	PackedStringArray get_section_keys(const String &p_section) const;
	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);
	void clear();

	// On success the content is replaced by the file's. A missing file gives ERR_FILE_NOT_FOUND,
	// a syntax error or a value this class cannot hold ERR_PARSE_ERROR (printed as the engine
	// does) and leaves the content as it was; other open failures as FileAccess::open.
	Error load(const String &p_path);
	Error parse(const String &p_data);
	// The open error of FileAccess when the file cannot be written.
	Error save(const String &p_path);
	String encode_to_text() const;

protected:
	static void _bind_methods() {}

private:
	struct Section {
		String name;
		std::vector<std::pair<String, Variant>> keys;
	};

	Error parse_text(const String &p_source, const String &p_text);
	Section *find_section(const String &p_section);
	const Section *find_section(const String &p_section) const;

	std::vector<Section> sections;
};

} // namespace godot
