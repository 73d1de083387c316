/*
 * A packed array of Color values, with element-wise comparison from the shared base.
 */
#pragma once

#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_array_base.hpp>

namespace godot {

class PackedColorArray : public standin::PackedArrayBase<Color> {
public:
	using PackedArrayBase::PackedArrayBase;

	bool operator==(const PackedColorArray &p_other) const = default;
};

} // namespace godot
