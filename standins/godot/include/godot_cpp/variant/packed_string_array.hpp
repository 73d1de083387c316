/*
 * A packed array of String values, searched and compared with String's own equality.
 */
#pragma once

#include <godot_cpp/variant/packed_array_base.hpp>
#include <godot_cpp/variant/string.hpp>

namespace godot {

class PackedStringArray : public standin::PackedArrayBase<String> {
public:
	using PackedArrayBase::PackedArrayBase;

	bool operator==(const PackedStringArray &p_other) const = default;
};

} // namespace godot
