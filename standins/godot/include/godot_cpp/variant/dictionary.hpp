#pragma once

#include <cstdint>
#include <memory>

namespace godot {

class Array;
class Variant;

// Keys in the order they were first added, like the engine. Copies share the entries (copy = the
// same dictionary; duplicate() for a new one). A String and a StringName with the same text are
// the same key; 1 and 1.0 are not.
class Dictionary {
public:
	Dictionary();

	int64_t size() const;
	bool is_empty() const;
	void clear();
	bool has(const Variant &p_key) const;
	bool has_all(const Array &p_keys) const;
	Variant get(const Variant &p_key) const;
	Variant get(const Variant &p_key, const Variant &p_default) const;
	// Adds the key at the end when it is new; returns true.
	bool set(const Variant &p_key, const Variant &p_value);
	// false when the key was not there.
	bool erase(const Variant &p_key);
	Array keys() const;
	Array values() const;
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	Dictionary duplicate(bool p_deep = false) const;

	// Adds the key with a null value when it is new.
	Variant &operator[](const Variant &p_key);
	// A null value for a missing key.
	const Variant &operator[](const Variant &p_key) const;

	// Same keys with equal values, in any order, like the engine's comparison.
	bool operator==(const Dictionary &p_other) const;
	bool is_same_instance(const Dictionary &p_other) const { return entries == p_other.entries; }

private:
	struct Entries;
	std::shared_ptr<Entries> entries;
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
