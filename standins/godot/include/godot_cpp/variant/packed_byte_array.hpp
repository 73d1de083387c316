/*
 * A packed array of bytes that can also be built from a std::vector and read back as one.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

#include <cstdint>
#include <vector>

namespace godot {

class PackedByteArray : public standin::PackedArrayBase<uint8_t> {
public:
	using PackedArrayBase::PackedArrayBase;
	// Moves the vector in without copying its elements.
	explicit PackedByteArray(std::vector<uint8_t> p_bytes) { items = std::move(p_bytes); }

	const std::vector<uint8_t> &to_vector() const { return items; }

	bool operator==(const PackedByteArray &p_other) const = default;
};

} // namespace godot
