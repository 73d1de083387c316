#pragma once

#include <godot_cpp/classes/global_constants.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace godot {

class Variant;

// Shares its storage between copies, like the engine's Array (copy = same array; duplicate() for
// a new one). The shared count is atomic; the elements themselves are not guarded.
class Array {
public:
	Array();
	Array(std::initializer_list<Variant> p_items);

	int64_t size() const;
	bool is_empty() const;
	Error resize(int64_t p_size);
	void clear();
	void push_back(const Variant &p_value);
	void append(const Variant &p_value);
	Variant &operator[](int64_t p_index);
	const Variant &operator[](int64_t p_index) const;
	Variant get(int64_t p_index) const;
	void set(int64_t p_index, const Variant &p_value);
	Array duplicate() const;
	bool has(const Variant &p_value) const;

	// Element-wise, like the engine's comparison of arrays.
	bool operator==(const Array &p_other) const;
	bool is_same_instance(const Array &p_other) const { return items == p_other.items; }

private:
	std::shared_ptr<std::vector<Variant>> items;
};

} // namespace godot

#include <godot_cpp/variant/variant.hpp>
