/*
 * Picks one caster per C++ type, each with the Variant type it expects, a check() and a convert().
 * Value types take their Variant type from the type table; arithmetic and enum types, Variant
 * itself, Object pointers, Ref and BitField have their own specializations. CasterOf strips
 * references and cv first, and to_variant goes the other way for return values.
 */
#pragma once

// How a bound method's parameter and return types meet Variant: the Variant type a parameter
// expects, whether an argument passes the engine's call check, and the conversion itself.

#include <godot_cpp/classes/object.hpp>
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <type_traits>

namespace godot {

// A set of flags of the bit-field enum T (Control::SizeFlags), as the binding passes them.
template <typename T>
class BitField {
	// The raw flag bits; every constructor and conversion keeps them as int64_t.
	int64_t value = 0;

public:
	constexpr BitField() = default;
	// Implicit, so an integer coming from a Variant becomes a flag set without a cast.
	constexpr BitField(int64_t p_value) :
			value(p_value) {}
	constexpr BitField(T p_value) :
			value(static_cast<int64_t>(p_value)) {}

	// Returns itself so calls chain, as in flags.set_flag(A).set_flag(B).
	BitField<T> &set_flag(T p_flag) {
		value |= static_cast<int64_t>(p_flag);
		return *this;
	}
	// True when any bit of p_flag is set, so a flag of bits 0b110 counts when only 0b010 is
	// present.
	bool has_flag(T p_flag) const { return (value & static_cast<int64_t>(p_flag)) != 0; }
	bool is_empty() const { return value == 0; }
	// Clears only p_flag's bits: 0b111 without 0b010 leaves 0b101.
	void clear_flag(T p_flag) { value &= ~static_cast<int64_t>(p_flag); }
	void clear() { value = 0; }
	operator int64_t() const { return value; }
	operator Variant() const { return Variant(value); }
};

} // namespace godot

namespace godot::standin {

// Declared only; each table row below defines one specialization, and a value type without a row
// fails to compile in VariantCaster.
template <typename T>
struct VariantTypeOf;

#define GODOT_STANDIN_VARIANT_TYPE(m_type, m_enum)              \
	template <>                                                 \
	struct VariantTypeOf<m_type> {                              \
		static constexpr Variant::Type value = Variant::m_enum; \
	};

// Instantiates the VariantTypeOf specializations from the type table.
GODOT_STANDIN_VARIANT_TYPES(GODOT_STANDIN_VARIANT_IGNORE_ROW, GODOT_STANDIN_VARIANT_TYPE)

// Value types: String, Vector3, ...: every m_value row of GODOT_STANDIN_VARIANT_TYPES.
template <typename T>
struct VariantCaster {
	static constexpr Variant::Type type = VariantTypeOf<T>::value;
	// Decides by the Variant's type alone, never by its value.
	static bool check(const Variant &p_value) { return Variant::can_convert_strict(p_value.get_type(), type); }
	static T convert(const Variant &p_value) { return static_cast<T>(p_value); }
};

template <>
struct VariantCaster<Variant> {
	static constexpr Variant::Type type = Variant::NIL;
	// Every value passes, nil included.
	static bool check(const Variant &) { return true; }
	// Returns a reference to the argument, so the result lives only as long as p_value.
	static const Variant &convert(const Variant &p_value) { return p_value; }
};

template <typename T>
requires(std::is_arithmetic_v<T> || std::is_enum_v<T>) struct VariantCaster<T> {
	// bool is tested first because it is also arithmetic; float and double map to FLOAT, while
	// int32_t, uint8_t and any enum map to INT.
	static constexpr Variant::Type type = std::is_same_v<T, bool> ? Variant::BOOL
			: std::is_floating_point_v<T>                         ? Variant::FLOAT
																  : Variant::INT;
	static bool check(const Variant &p_value) { return Variant::can_convert_strict(p_value.get_type(), type); }
	static T convert(const Variant &p_value) { return static_cast<T>(p_value); }
};

// Object pointers: nil, a freed object (both give nullptr) or an object of the class.
template <typename T>
requires std::is_base_of_v<Object, std::remove_cv_t<T>>
struct VariantCaster<T *> {
	static constexpr Variant::Type type = Variant::OBJECT;
	static bool check(const Variant &p_value) {
		// Rejects non-object types before the pointer is read.
		if (!Variant::can_convert_strict(p_value.get_type(), type)) {
			return false;
		}
		Object *object = static_cast<Object *>(p_value);
		// Nil and a freed object both read as nullptr and pass; a live object passes only when it
		// is a T or derives from it.
		return object == nullptr || Object::cast_to<std::remove_cv_t<T>>(object) != nullptr;
	}
	// An object of an unrelated class converts to nullptr.
	static T *convert(const Variant &p_value) { return Object::cast_to<std::remove_cv_t<T>>(static_cast<Object *>(p_value)); }
};

template <typename T>
struct VariantCaster<Ref<T>> {
	static constexpr Variant::Type type = Variant::OBJECT;
	// A Ref takes the same test as a raw pointer to T, so nil passes here too.
	static bool check(const Variant &p_value) { return VariantCaster<T *>::check(p_value); }
	static Ref<T> convert(const Variant &p_value) { return Ref<T>(p_value); }
};

// Flags travel as INT.
template <typename T>
struct VariantCaster<BitField<T>> {
	static constexpr Variant::Type type = Variant::INT;
	static bool check(const Variant &p_value) { return Variant::can_convert_strict(p_value.get_type(), type); }
	static BitField<T> convert(const Variant &p_value) { return BitField<T>(static_cast<int64_t>(p_value)); }
};

// So const String &, String && and String share one caster.
template <typename T>
using CasterOf = VariantCaster<std::remove_cvref_t<T>>;

template <typename T>
inline constexpr bool is_bit_field = false;
template <typename T>
inline constexpr bool is_bit_field<BitField<T>> = true;

template <typename R>
Variant to_variant(R &&p_value) {
	using Plain = std::remove_cvref_t<R>;
	// Any pointer is widened to const Object *, so every Object subclass reaches the object
	// constructor.
	if constexpr (std::is_pointer_v<Plain>) {
		return Variant(static_cast<const Object *>(p_value));
	} else if constexpr (is_bit_field<Plain>) {
		// A BitField leaves as its int64_t value, matching the INT type its caster expects.
		return Variant(static_cast<int64_t>(p_value));
	} else {
		return Variant(std::forward<R>(p_value));
	}
}

} // namespace godot::standin
