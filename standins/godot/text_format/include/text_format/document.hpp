#pragma once

#include "text_format/value.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace godot::standin::text {

// `key = value` inside a section, or `key=value` inside a section header.
struct Entry {
	std::string key;
	Value value;
	int line = 0; // 1-based source line, for the callers' own error messages; 0 when built in code

	// The position is not part of the content: a written and re-read document compares equal.
	bool operator==(const Entry &other) const { return key == other.key && value == other.value; }
};

// `[tag attr=value ...]` followed by its entries. The tag is empty only for the entries that
// precede the first header (project.godot's `config_version=5`).
struct Section {
	// Defaulted so that designated initializers may name only what they set.
	std::string tag{};
	std::vector<Entry> attributes{};
	std::vector<Entry> entries{};
	int line = 0;

	const Value *attribute(std::string_view key) const;
	// A repeated key keeps every occurrence in `entries`; lookups see the last one, as the
	// engine's loaders do.
	const Value *entry(std::string_view key) const;
	template <typename T>
	const T *get(std::string_view key) const {
		const Value *value = entry(key);
		return value ? value->get_if<T>() : nullptr;
	}

	bool operator==(const Section &other) const {
		return tag == other.tag && attributes == other.attributes && entries == other.entries;
	}
};

// Sections in file order. Tags repeat freely (.tscn has one `[node]` per node), so nothing
// is merged here; ConfigFile-style merging belongs to the caller.
struct Document {
	std::vector<Section> sections;

	const Section *find_section(std::string_view tag) const;
	// First section with that tag whose header attribute equals `value`, e.g.
	// find_section("ext_resource", "id", "1_abc").
	const Section *find_section(std::string_view tag, std::string_view attribute, const Value &value) const;
	std::vector<const Section *> sections_tagged(std::string_view tag) const;

	bool operator==(const Document &) const = default;
};

} // namespace godot::standin::text
