/*
 * Looks up sections and keyed values in a parsed document by linear scan. It returns pointers into
 * the document's vectors, which stay valid only while those vectors are left unchanged.
 */
#include "text_format/document.hpp"

#include <algorithm>

namespace godot::standin::text {

namespace {

// Scans from the back, so when a key repeats, its last occurrence wins. An absent key gives
// nullptr.
const Value *last_value_of(const std::vector<Entry> &entries, std::string_view key) {
	const auto found = std::find_if(entries.rbegin(), entries.rend(),
			[key](const Entry &entry) { return entry.key == key; });
	return found == entries.rend() ? nullptr : &found->value;
}

} // namespace

const Value *Section::attribute(std::string_view key) const {
	return last_value_of(attributes, key);
}

const Value *Section::entry(std::string_view key) const {
	return last_value_of(entries, key);
}

// Returns only the first section with this tag; sections_tagged collects every match in file
// order.
const Section *Document::find_section(std::string_view tag) const {
	auto found = std::ranges::find(sections, tag, &Section::tag);
	return found == sections.end() ? nullptr : &*found;
}

// Needs both the tag and the attribute's last value to match, so `[node name="a" name="b"]`
// matches only "b".
const Section *Document::find_section(std::string_view tag, std::string_view attribute,
		const Value &value) const {
	auto found = std::ranges::find_if(sections, [&](const Section &section) {
		const Value *candidate = section.attribute(attribute);
		return section.tag == tag && candidate && *candidate == value;
	});
	return found == sections.end() ? nullptr : &*found;
}

std::vector<const Section *> Document::sections_tagged(std::string_view tag) const {
	std::vector<const Section *> tagged;
	for (const Section &section : sections) {
		if (section.tag == tag) {
			tagged.push_back(&section);
		}
	}
	return tagged;
}

} // namespace godot::standin::text
