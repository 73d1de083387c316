#pragma once

#include <godot_cpp/variant/string.hpp>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace godot {

// Deep-copying array of Strings.
class PackedStringArray {
public:
	PackedStringArray() = default;
	PackedStringArray(std::initializer_list<String> p_items) :
			items(p_items) {}

	int64_t size() const { return static_cast<int64_t>(items.size()); }
	bool is_empty() const { return items.empty(); }
	Error resize(int64_t p_size) {
		items.resize(static_cast<size_t>(p_size));
		return OK;
	}
	void clear() { items.clear(); }
	bool push_back(const String &p_value) {
		items.push_back(p_value);
		return true;
	}
	void append(const String &p_value) { items.push_back(p_value); }
	void set(int64_t p_index, const String &p_value) { items.at(static_cast<size_t>(p_index)) = p_value; }
	String get(int64_t p_index) const { return items.at(static_cast<size_t>(p_index)); }
	bool has(const String &p_value) const;
	int64_t find(const String &p_value, int64_t p_from = 0) const;
	const String &operator[](int64_t p_index) const { return items[static_cast<size_t>(p_index)]; }
	String &operator[](int64_t p_index) { return items[static_cast<size_t>(p_index)]; }

	auto begin() const { return items.begin(); }
	auto end() const { return items.end(); }

	bool operator==(const PackedStringArray &p_other) const = default;

private:
	std::vector<String> items;
};

inline bool PackedStringArray::has(const String &p_value) const {
	return find(p_value) >= 0;
}

inline int64_t PackedStringArray::find(const String &p_value, int64_t p_from) const {
	for (size_t i = static_cast<size_t>(p_from < 0 ? 0 : p_from); i < items.size(); ++i) {
		if (items[i] == p_value) {
			return static_cast<int64_t>(i);
		}
	}
	return -1;
}

} // namespace godot
