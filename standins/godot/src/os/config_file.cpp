/*
 * Stores configuration as an ordered list of named sections, each an ordered list of key and value
 * pairs, and converts it to and from text. Reading goes through the text_format parser and
 * ConfigValueText::from_text for each value; writing goes through ConfigValueText::to_text and the
 * text_format writer. Parsing and key erasure both go through set_value, so they share its rules:
 * a null removes a key, and a section left with no keys is removed.
 */
#include "config_value_text.hpp"

#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <text_format/parser.hpp>
#include <text_format/writer.hpp>

#include <algorithm>
#include <string>
#include <vector>

namespace godot {

namespace {

std::string to_utf8(const String &p_text) {
	// The byte length is passed, so the copy does not stop at the first zero byte.
	const CharString bytes = p_text.utf8();
	return std::string(bytes.get_data(), static_cast<size_t>(bytes.length()));
}

String from_utf8(const std::string &p_bytes) {
	return String::utf8(p_bytes.data(), static_cast<int64_t>(p_bytes.size()));
}

String quoted(const String &p_text) {
	return "\"" + p_text + "\"";
}

} // namespace

ConfigFile::Section *ConfigFile::find_section(const String &p_section) {
	const auto found = std::find_if(sections.begin(), sections.end(),
			[&](const Section &p_candidate) { return p_candidate.name == p_section; });
	return found != sections.end() ? &*found : nullptr;
}

const ConfigFile::Section *ConfigFile::find_section(const String &p_section) const {
	// The const overload reuses the mutable search by casting away const and changes nothing.
	return const_cast<ConfigFile *>(this)->find_section(p_section);
}

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	// Values ConfigValueText cannot write are refused with an error before anything changes.
	ERR_FAIL_COND_MSG(!standin::ConfigValueText::can_hold(p_value),
			"This ConfigFile cannot hold a value of type " + Variant::get_type_name(p_value.get_type()) + ".");
	Section *section = find_section(p_section);
	// A null value erases the key; a missing section or key makes this a no-op, and a section
	// emptied by it is removed.
	if (p_value.is_null()) {
		if (section == nullptr) {
			return;
		}
		std::erase_if(section->keys, [&](const auto &p_entry) { return p_entry.first == p_key; });
		if (section->keys.empty()) {
			erase_section(p_section);
		}
		return;
	}
	if (section == nullptr) {
		// Keys outside any section are written before the first header, so they go first.
		const auto position = p_section.is_empty() ? sections.begin() : sections.end();
		section = &*sections.insert(position, Section{ p_section, {} });
	}
	const auto found = std::find_if(section->keys.begin(), section->keys.end(),
			[&](const auto &p_entry) { return p_entry.first == p_key; });
	// An existing key keeps its place and takes the new value; a new key goes to the end, so saved
	// files keep first-seen order.
	if (found != section->keys.end()) {
		found->second = p_value;
	} else {
		section->keys.emplace_back(p_key, p_value);
	}
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const Section *section = find_section(p_section);
	if (section != nullptr) {
		const auto found = std::find_if(section->keys.begin(), section->keys.end(),
				[&](const auto &p_entry) { return p_entry.first == p_key; });
		if (found != section->keys.end()) {
			return found->second;
		}
	}
	// Since set_value never stores null, a null default means none was given: a miss then reports
	// an error and returns an empty Variant.
	ERR_FAIL_COND_V_MSG(p_default.is_null(), Variant(),
			"Couldn't find the given section " + quoted(p_section) + " and key " + quoted(p_key) +
					", and no default was given.");
	return p_default;
}

bool ConfigFile::has_section(const String &p_section) const {
	return find_section(p_section) != nullptr;
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	const Section *section = find_section(p_section);
	return section != nullptr && std::any_of(section->keys.begin(), section->keys.end(), [&](const auto &p_entry) { return p_entry.first == p_key; });
}

PackedStringArray ConfigFile::get_sections() const {
	PackedStringArray names;
	for (const Section &section : sections) {
		names.push_back(section.name);
	}
	return names;
}

PackedStringArray ConfigFile::get_section_keys(const String &p_section) const {
	const Section *section = find_section(p_section);
	// Unlike has_section, a missing section here is an error and gives an empty array.
	ERR_FAIL_NULL_V_MSG(section, PackedStringArray(), "Cannot get keys from nonexistent section " + quoted(p_section) + ".");
	PackedStringArray keys;
	for (const auto &entry : section->keys) {
		keys.push_back(entry.first);
	}
	return keys;
}

void ConfigFile::erase_section(const String &p_section) {
	const auto found = std::find_if(sections.begin(), sections.end(),
			[&](const Section &p_candidate) { return p_candidate.name == p_section; });
	// A missing section reports an error; otherwise the section goes with all its keys.
	ERR_FAIL_COND_MSG(found == sections.end(), "Cannot erase nonexistent section " + quoted(p_section) + ".");
	sections.erase(found);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	ERR_FAIL_COND_MSG(!has_section(p_section), "Cannot erase key from nonexistent section " + quoted(p_section) + ".");
	ERR_FAIL_COND_MSG(!has_section_key(p_section, p_key),
			"Cannot erase nonexistent key " + quoted(p_key) + " from section " + quoted(p_section) + ".");
	// Erasing goes through a null set_value, so removing the last key also removes its section.
	set_value(p_section, p_key, Variant());
}

void ConfigFile::clear() {
	sections.clear();
}

Error ConfigFile::load(const String &p_path) {
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ);
	if (file.is_null()) {
		// Open failures return FileAccess's error code without touching the current values.
		return FileAccess::get_open_error();
	}
	// The path is passed so parse errors name the file.
	return parse_text(p_path, file->get_as_text());
}

Error ConfigFile::parse(const String &p_data) {
	// Errors from a string name their source "<string>".
	return parse_text("<string>", p_data);
}

// Parsed in full before anything changes, so a bad file leaves the values as they were.
Error ConfigFile::parse_text(const String &p_source, const String &p_text) {
	// Syntax errors are printed with the source and the parser's line number.
	const standin::text::ParseResult<standin::text::Document> parsed = standin::text::parse_document(to_utf8(p_text));
	if (!parsed) {
		ERR_PRINT("ConfigFile parse error at " + p_source + ":" + String::num_int64(parsed.error().line) + ": " +
				from_utf8(parsed.error().message) + ".");
		return ERR_PARSE_ERROR;
	}
	// Parsing replaces the contents rather than merging; the moved-from vector is cleared because
	// its state after a move is unspecified.
	std::vector<Section> previous = std::move(sections);
	sections.clear();
	for (const standin::text::Section &section : parsed.value().sections) {
		// Repeated sections merge into the first and a repeated key keeps its last value, because
		// every entry goes through set_value.
		for (const standin::text::Entry &entry : section.entries) {
			std::string reason;
			const std::optional<Variant> value = standin::ConfigValueText::from_text(entry.value, &reason);
			if (!value) {
				// Conversion happens while applying, so a failure here puts the saved previous
				// sections back.
				sections = std::move(previous);
				ERR_PRINT("ConfigFile parse error at " + p_source + ":" + String::num_int64(entry.line) + ": " +
						from_utf8(reason) + ".");
				return ERR_PARSE_ERROR;
			}
			// A header without keys makes no section, as in the engine.
			set_value(from_utf8(section.tag), from_utf8(entry.key), *value);
		}
	}
	return OK;
}

Error ConfigFile::save(const String &p_path) {
	const Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::WRITE);
	if (file.is_null()) {
		return FileAccess::get_open_error();
	}
	// A false result from store_string is reported as ERR_FILE_CANT_WRITE.
	return file->store_string(encode_to_text()) ? OK : ERR_FILE_CANT_WRITE;
}

String ConfigFile::encode_to_text() const {
	standin::text::Document document;
	for (const Section &section : sections) {
		// Sections and keys are written in stored order, each value through
		// ConfigValueText::to_text.
		standin::text::Section written{ .tag = to_utf8(section.name) };
		for (const auto &[key, value] : section.keys) {
			written.entries.push_back({ to_utf8(key), standin::ConfigValueText::to_text(value) });
		}
		document.sections.push_back(std::move(written));
	}
	return from_utf8(standin::text::write_document(document));
}

} // namespace godot
