/*
 * Packed array of Vector3 values; PackedArrayBase supplies construction and storage, and ==
 * compares memberwise.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/vector3.hpp>

namespace godot {

class PackedVector3Array : public standin::PackedArrayBase<Vector3> {
public:
	using PackedArrayBase::PackedArrayBase;

	bool operator==(const PackedVector3Array &p_other) const = default;
};

} // namespace godot
