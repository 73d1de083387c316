/*
 * A packed array of 64-bit signed integers; every operation comes from the shared base.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

#include <cstdint>

namespace godot {

class PackedInt64Array : public standin::PackedArrayBase<int64_t> {
public:
	using PackedArrayBase::PackedArrayBase;

	bool operator==(const PackedInt64Array &p_other) const = default;
};

} // namespace godot
