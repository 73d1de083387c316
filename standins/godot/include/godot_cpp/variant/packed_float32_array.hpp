/*
 * A packed array of 32-bit floats; every operation comes from the shared base.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>

namespace godot {

class PackedFloat32Array : public standin::PackedArrayBase<float> {
public:
	using PackedArrayBase::PackedArrayBase;

	bool operator==(const PackedFloat32Array &p_other) const = default;
};

} // namespace godot
