/*
 * Packed array of Vector2 values; PackedArrayBase supplies construction and storage, and ==
 * compares memberwise.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/vector2.hpp>

namespace godot {

class PackedVector2Array : public standin::PackedArrayBase<Vector2> {
public:
	using PackedArrayBase::PackedArrayBase;

	bool operator==(const PackedVector2Array &p_other) const = default;
};

} // namespace godot
