#pragma once

#include <godot_cpp/classes/global_constants.hpp>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace godot {

// Deep-copying bytes: built on a network thread and handed to the main thread by value.
class PackedByteArray {
public:
	PackedByteArray() = default;
	PackedByteArray(std::initializer_list<uint8_t> p_bytes) :
			bytes(p_bytes) {}
	explicit PackedByteArray(std::vector<uint8_t> p_bytes) :
			bytes(std::move(p_bytes)) {}

	int64_t size() const { return static_cast<int64_t>(bytes.size()); }
	bool is_empty() const { return bytes.empty(); }
	Error resize(int64_t p_size) {
		if (p_size < 0) {
			return ERR_INVALID_PARAMETER;
		}
		bytes.resize(static_cast<size_t>(p_size));
		return OK;
	}
	void clear() { bytes.clear(); }
	const uint8_t *ptr() const { return bytes.data(); }
	uint8_t *ptrw() { return bytes.data(); }
	bool push_back(uint8_t p_value) {
		bytes.push_back(p_value);
		return true;
	}
	void append(uint8_t p_value) { bytes.push_back(p_value); }
	void append_array(const PackedByteArray &p_other) { bytes.insert(bytes.end(), p_other.bytes.begin(), p_other.bytes.end()); }
	void set(int64_t p_index, uint8_t p_value) { bytes.at(static_cast<size_t>(p_index)) = p_value; }
	uint8_t get(int64_t p_index) const { return bytes.at(static_cast<size_t>(p_index)); }
	const uint8_t &operator[](int64_t p_index) const { return bytes[static_cast<size_t>(p_index)]; }
	uint8_t &operator[](int64_t p_index) { return bytes[static_cast<size_t>(p_index)]; }

	const std::vector<uint8_t> &to_vector() const { return bytes; }
	auto begin() const { return bytes.begin(); }
	auto end() const { return bytes.end(); }

	bool operator==(const PackedByteArray &p_other) const = default;

private:
	std::vector<uint8_t> bytes;
};

} // namespace godot
