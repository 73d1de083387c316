/*
 * A packed array of 32-bit signed integers; every operation comes from the shared base.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

#include <cstdint>

namespace godot {

class PackedInt32Array : public standin::PackedArrayBase<int32_t> {
public:
	using PackedArrayBase::PackedArrayBase;

	bool operator==(const PackedInt32Array &p_other) const = default;
};

} // namespace godot
