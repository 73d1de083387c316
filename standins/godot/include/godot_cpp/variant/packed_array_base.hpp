/*
 * Gives every packed array one implementation backed by a std::vector: resizing, appending,
 * indexed access, search, raw pointers and element-wise equality. The derived arrays only choose
 * the element type and add their own comparison.
 */
#pragma once

#include <godot_cpp/classes/global_constants.hpp>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace godot::standin {

// What the engine's packed arrays share. Copies are deep: the engine shares until a write, which
// nothing here can tell apart, and deep copies can be built on one thread and handed to another.
template <typename T>
class PackedArrayBase {
public:
	using value_type = T;

	PackedArrayBase() = default;
	PackedArrayBase(std::initializer_list<T> p_items) :
			items(p_items) {}

	int64_t size() const { return static_cast<int64_t>(items.size()); }
	bool is_empty() const { return items.empty(); }
	// A negative size fails and leaves the array unchanged; growing fills the new slots with T().
	Error resize(int64_t p_size) {
		if (p_size < 0) {
			return ERR_INVALID_PARAMETER;
		}
		items.resize(static_cast<size_t>(p_size));
		return OK;
	}
	void clear() { items.clear(); }
	// Always returns true.
	bool push_back(const T &p_value) {
		items.push_back(p_value);
		return true;
	}
	void append(const T &p_value) { items.push_back(p_value); }
	void append_array(const PackedArrayBase &p_other) { items.insert(items.end(), p_other.items.begin(), p_other.items.end()); }
	// No bounds check: p_index must lie in [0, size()).
	void remove_at(int64_t p_index) { items.erase(items.begin() + p_index); }
	// Bounds-checked through at(), which throws std::out_of_range for a bad index, unlike
	// operator[].
	void set(int64_t p_index, const T &p_value) { items.at(static_cast<size_t>(p_index)) = p_value; }
	T get(int64_t p_index) const { return items.at(static_cast<size_t>(p_index)); }
	bool has(const T &p_value) const { return find(p_value) >= 0; }
	int64_t find(const T &p_value, int64_t p_from = 0) const {
		// A negative start counts as 0, so find(x, -5) searches from the first element; a start
		// past the end finds nothing.
		for (size_t i = static_cast<size_t>(p_from < 0 ? 0 : p_from); i < items.size(); ++i) {
			if (items[i] == p_value) {
				return static_cast<int64_t>(i);
			}
		}
		return -1;
	}
	// Any call that changes the size can move the storage and leave these pointers dangling.
	const T *ptr() const { return items.data(); }
	T *ptrw() { return items.data(); }
	const T &operator[](int64_t p_index) const { return items[static_cast<size_t>(p_index)]; }
	T &operator[](int64_t p_index) { return items[static_cast<size_t>(p_index)]; }

	// Only read-only iteration is offered.
	auto begin() const { return items.begin(); }
	auto end() const { return items.end(); }

	bool operator==(const PackedArrayBase &p_other) const = default;

protected:
	std::vector<T> items;
};

} // namespace godot::standin
