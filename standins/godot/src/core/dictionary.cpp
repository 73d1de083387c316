/*
 * Implements Dictionary as an insertion-ordered map. Entries keeps key/value pairs in a vector, in
 * the order keys were first added, and a hash map from each key to its index in that vector.
 * Lookups go through the index map. keys(), values(), merge() and duplicate() walk the vector, so
 * they see entries in insertion order. Each Dictionary reaches its Entries through a shared
 * pointer, and operator== compares those pointers before anything else.
 */
#include <godot_cpp/variant/dictionary.hpp>

#include <godot_cpp/variant/variant.hpp>

#include <unordered_map>
#include <utility>
#include <vector>

namespace godot {

namespace {

bool is_text_key(const Variant &p_key) {
	return p_key.get_type() == Variant::STRING || p_key.get_type() == Variant::STRING_NAME;
}

// The engine's key rule: the same type and value, except that a String and a StringName with the
// same text are one key.
struct KeyHash {
	// Text keys hash their stringified text, so a String and a StringName with equal text land in
	// the same bucket, as KeyEqual requires.
	size_t operator()(const Variant &p_key) const { return is_text_key(p_key) ? p_key.stringify().hash() : p_key.hash(); }
};

struct KeyEqual {
	bool operator()(const Variant &p_a, const Variant &p_b) const {
		if (is_text_key(p_a) && is_text_key(p_b)) {
			return p_a.stringify() == p_b.stringify();
		}
		// Other keys must match in type as well as value, so an int 1 and a float 1.0 stay two
		// separate keys.
		return p_a.get_type() == p_b.get_type() && p_a == p_b;
	}
};

} // namespace

struct Dictionary::Entries {
	std::vector<std::pair<Variant, Variant>> items;
	// Maps a key to its index in items. erase() must shift these indices down whenever it removes
	// an entry.
	std::unordered_map<Variant, size_t, KeyHash, KeyEqual> positions;

	const std::pair<Variant, Variant> *find(const Variant &p_key) const {
		const auto found = positions.find(p_key);
		return found != positions.end() ? &items[found->second] : nullptr;
	}
	// Returns the value slot for a key and appends a Nil-valued entry when the key is new.
	// try_emplace stores items.size(), the index the new entry will get, before the append makes
	// that index valid.
	Variant &value_for(const Variant &p_key) {
		const auto [found, added] = positions.try_emplace(p_key, items.size());
		if (added) {
			items.emplace_back(p_key, Variant());
		}
		return items[found->second].second;
	}
};

Dictionary::Dictionary() :
		entries(std::make_shared<Entries>()) {}

int64_t Dictionary::size() const {
	return static_cast<int64_t>(entries->items.size());
}

bool Dictionary::is_empty() const {
	return entries->items.empty();
}

void Dictionary::clear() {
	entries->items.clear();
	entries->positions.clear();
}

bool Dictionary::has(const Variant &p_key) const {
	return entries->find(p_key) != nullptr;
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int64_t i = 0; i < p_keys.size(); ++i) {
		if (!has(p_keys[i])) {
			return false;
		}
	}
	return true;
}

Variant Dictionary::get(const Variant &p_key) const {
	return get(p_key, Variant());
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	const auto *entry = entries->find(p_key);
	return entry != nullptr ? entry->second : p_default;
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	entries->value_for(p_key) = p_value;
	return true;
}

bool Dictionary::erase(const Variant &p_key) {
	const auto found = entries->positions.find(p_key);
	if (found == entries->positions.end()) {
		return false;
	}
	// Removing from the middle of the vector shifts later entries down by one, so every stored
	// index above the erased one drops by one. With items a, b, c and b erased at index 1, c's
	// index goes from 2 to 1.
	const size_t erased = found->second;
	entries->positions.erase(found);
	entries->items.erase(entries->items.begin() + static_cast<std::ptrdiff_t>(erased));
	for (auto &[key, position] : entries->positions) {
		position -= position > erased ? 1 : 0;
	}
	return true;
}

Array Dictionary::keys() const {
	Array result;
	for (const auto &[key, value] : entries->items) {
		result.push_back(key);
	}
	return result;
}

Array Dictionary::values() const {
	Array result;
	for (const auto &[key, value] : entries->items) {
		result.push_back(value);
	}
	return result;
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	// A copy first: merging a dictionary into itself must not walk a growing list.
	const std::vector<std::pair<Variant, Variant>> added = p_dictionary.entries->items;
	for (const auto &[key, value] : added) {
		// Without overwrite, keys already present keep their values, and only new keys are added,
		// at the end of the order.
		if (p_overwrite || !has(key)) {
			set(key, value);
		}
	}
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	Dictionary copy;
	for (const auto &[key, value] : entries->items) {
		// A deep copy recurses into nested dictionaries and duplicates arrays. Keys, and values of
		// other types, are set as they are.
		if (p_deep && value.get_type() == Variant::DICTIONARY) {
			copy.set(key, static_cast<Dictionary>(value).duplicate(true));
		} else if (p_deep && value.get_type() == Variant::ARRAY) {
			copy.set(key, static_cast<Array>(value).duplicate());
		} else {
			copy.set(key, value);
		}
	}
	return copy;
}

// Non-const indexing inserts a Nil entry for a missing key, so reading through it grows the
// dictionary.
Variant &Dictionary::operator[](const Variant &p_key) {
	return entries->value_for(p_key);
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	// The const form inserts nothing and returns a reference to one shared static Nil for any
	// missing key.
	static const Variant missing;
	const auto *entry = entries->find(p_key);
	return entry != nullptr ? entry->second : missing;
}

bool Dictionary::operator==(const Dictionary &p_other) const {
	// Two handles on the same Entries are equal at once. Otherwise the dictionaries are equal when
	// sizes match and every key is found with an equal value, whatever the order.
	if (entries == p_other.entries) {
		return true;
	}
	if (size() != p_other.size()) {
		return false;
	}
	for (const auto &[key, value] : entries->items) {
		const auto *other = p_other.entries->find(key);
		if (other == nullptr || !(other->second == value)) {
			return false;
		}
	}
	return true;
}

} // namespace godot
