/*
 * A packed array of 64-bit doubles; every operation comes from the shared base.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

namespace godot {

class PackedFloat64Array : public standin::PackedArrayBase<double> {
public:
	using PackedArrayBase::PackedArrayBase;

	bool operator==(const PackedFloat64Array &p_other) const = default;
};

} // namespace godot
