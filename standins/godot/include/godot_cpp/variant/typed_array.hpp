#pragma once

#include <godot_cpp/core/type_info.hpp>
#include <godot_cpp/variant/array.hpp>

namespace godot {

// An Array that says what it holds; the elements are plain Variants, like the binding's.
template <typename T>
class TypedArray : public Array {
public:
	TypedArray() = default;
	TypedArray(const Array &p_array) :
			Array(p_array) {}
};

namespace standin {

template <typename T>
struct VariantCaster<TypedArray<T>> {
	static constexpr Variant::Type type = Variant::ARRAY;
	static bool check(const Variant &p_value) { return Variant::can_convert_strict(p_value.get_type(), type); }
	static TypedArray<T> convert(const Variant &p_value) { return TypedArray<T>(static_cast<Array>(p_value)); }
};

} // namespace standin

} // namespace godot
