#pragma once

#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/aabb.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/basis.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/dictionary.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_color_array.hpp>
#include <godot_cpp/variant/packed_float32_array.hpp>
#include <godot_cpp/variant/packed_float64_array.hpp>
#include <godot_cpp/variant/packed_int32_array.hpp>
#include <godot_cpp/variant/packed_int64_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/packed_vector2_array.hpp>
#include <godot_cpp/variant/packed_vector3_array.hpp>
#include <godot_cpp/variant/quaternion.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/transform3d.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector2i.hpp>
#include <godot_cpp/variant/vector3.hpp>
#include <godot_cpp/variant/vector3i.hpp>

#include <array>
#include <concepts>
#include <cstddef>
#include <type_traits>
#include <variant>

// Every type a Variant holds, in Variant::Type order, one row each: the storage, the type table,
// the binding's type traits (type_info.hpp) and the text converters are all built from this list,
// so a new type is one row here plus its text form. m_builtin rows have hand-written constructors
// and conversions (numbers, nil, objects); each m_value row gets `Variant(const T &)` and
// `explicit operator T()`. Class names that an enum value of Variant hides are spelled ::godot::.
// clang-format off
#define GODOT_STANDIN_VARIANT_TYPES(m_builtin, m_value)        \
	m_builtin(std::monostate, NIL)                             \
	m_builtin(bool, BOOL)                                      \
	m_builtin(int64_t, INT)                                    \
	m_builtin(double, FLOAT)                                   \
	m_value(::godot::String, STRING)                           \
	m_value(::godot::Vector2, VECTOR2)                         \
	m_value(::godot::Vector2i, VECTOR2I)                       \
	m_value(::godot::Rect2, RECT2)                             \
	m_value(::godot::Vector3, VECTOR3)                         \
	m_value(::godot::Vector3i, VECTOR3I)                       \
	m_value(::godot::Quaternion, QUATERNION)                   \
	m_value(::godot::AABB, AABB)                               \
	m_value(::godot::Basis, BASIS)                             \
	m_value(::godot::Transform3D, TRANSFORM3D)                 \
	m_value(::godot::Color, COLOR)                             \
	m_value(::godot::StringName, STRING_NAME)                  \
	m_value(::godot::NodePath, NODE_PATH)                      \
	m_builtin(::godot::standin::VariantObjectSlot, OBJECT)     \
	m_value(::godot::Callable, CALLABLE)                       \
	m_value(::godot::Dictionary, DICTIONARY)                   \
	m_value(::godot::Array, ARRAY)                             \
	m_value(::godot::PackedByteArray, PACKED_BYTE_ARRAY)       \
	m_value(::godot::PackedInt32Array, PACKED_INT32_ARRAY)     \
	m_value(::godot::PackedInt64Array, PACKED_INT64_ARRAY)     \
	m_value(::godot::PackedFloat32Array, PACKED_FLOAT32_ARRAY) \
	m_value(::godot::PackedFloat64Array, PACKED_FLOAT64_ARRAY) \
	m_value(::godot::PackedStringArray, PACKED_STRING_ARRAY)   \
	m_value(::godot::PackedVector2Array, PACKED_VECTOR2_ARRAY) \
	m_value(::godot::PackedVector3Array, PACKED_VECTOR3_ARRAY) \
	m_value(::godot::PackedColorArray, PACKED_COLOR_ARRAY)
// clang-format on

// Row macros for the list above.
#define GODOT_STANDIN_VARIANT_IGNORE_ROW(m_type, m_enum)
#define GODOT_STANDIN_VARIANT_STORAGE_ROW(m_type, m_enum) m_type,
#define GODOT_STANDIN_VARIANT_ENUM_ROW(m_type, m_enum) ::godot::Variant::m_enum,

namespace godot {

class Object;

namespace standin {

// An object reference inside a Variant: the id finds out whether the object still lives; a
// RefCounted object is kept alive by the Variant, like in the engine.
class VariantObjectSlot {
public:
	VariantObjectSlot() = default;
	explicit VariantObjectSlot(const Object *p_object);
	VariantObjectSlot(const VariantObjectSlot &p_other);
	VariantObjectSlot(VariantObjectSlot &&p_other) noexcept;
	VariantObjectSlot &operator=(const VariantObjectSlot &p_other);
	VariantObjectSlot &operator=(VariantObjectSlot &&p_other) noexcept;
	~VariantObjectSlot();

	ObjectID get_id() const { return id; }
	// nullptr once freed.
	Object *get_live_object() const;

private:
	void release();

	Object *object = nullptr;
	ObjectID id;
	bool counted = false;
};

// std::variant of the listed types; the list's rows each end in a comma, so it closes with
// VariantListEnd, which is dropped here.
struct VariantListEnd {};

template <typename t_built, typename... t_rest>
struct VariantStorageOf;

template <typename... t_built, typename t_next, typename... t_rest>
struct VariantStorageOf<std::variant<t_built...>, t_next, t_rest...> : VariantStorageOf<std::variant<t_built..., t_next>, t_rest...> {};

template <typename... t_built>
struct VariantStorageOf<std::variant<t_built...>, VariantListEnd> {
	using type = std::variant<t_built...>;
};

} // namespace standin

#define GODOT_STANDIN_VARIANT_VALUE_CONSTRUCTOR(m_type, m_enum) \
	Variant(const m_type &p_value) :                            \
			data(std::in_place_type<m_type>, p_value) {}
#define GODOT_STANDIN_VARIANT_VALUE_CONVERSION(m_type, m_enum) explicit operator m_type() const;

class Variant {
public:
	enum Type {
		NIL,
		BOOL,
		INT,
		FLOAT,
		STRING,
		VECTOR2,
		VECTOR2I,
		RECT2,
		RECT2I,
		VECTOR3,
		VECTOR3I,
		TRANSFORM2D,
		VECTOR4,
		VECTOR4I,
		PLANE,
		QUATERNION,
		AABB,
		BASIS,
		TRANSFORM3D,
		PROJECTION,
		COLOR,
		STRING_NAME,
		NODE_PATH,
		RID,
		OBJECT,
		CALLABLE,
		SIGNAL,
		DICTIONARY,
		ARRAY,
		PACKED_BYTE_ARRAY,
		PACKED_INT32_ARRAY,
		PACKED_INT64_ARRAY,
		PACKED_FLOAT32_ARRAY,
		PACKED_FLOAT64_ARRAY,
		PACKED_STRING_ARRAY,
		PACKED_VECTOR2_ARRAY,
		PACKED_VECTOR3_ARRAY,
		PACKED_COLOR_ARRAY,
		PACKED_VECTOR4_ARRAY,
		VARIANT_MAX
	};

	Variant() = default;
	Variant(std::nullptr_t) {}
	Variant(bool p_value) :
			data(std::in_place_type<bool>, p_value) {}
	template <std::integral T>
	requires(!std::is_same_v<T, bool>)
			Variant(T p_value) :
			data(std::in_place_type<int64_t>, static_cast<int64_t>(p_value)) {}
	template <std::floating_point T>
	Variant(T p_value) :
			data(std::in_place_type<double>, static_cast<double>(p_value)) {}
	template <typename T>
	requires std::is_enum_v<T>
	Variant(T p_value) :
			data(std::in_place_type<int64_t>, static_cast<int64_t>(p_value)) {}
	Variant(const char *p_text) :
			data(std::in_place_type<String>, p_text) {}
	Variant(const char32_t *p_text) :
			data(std::in_place_type<String>, p_text) {}
	GODOT_STANDIN_VARIANT_TYPES(GODOT_STANDIN_VARIANT_IGNORE_ROW, GODOT_STANDIN_VARIANT_VALUE_CONSTRUCTOR)
	// nullptr gives an OBJECT holding null, like the engine.
	Variant(const Object *p_object);

	explicit operator bool() const { return booleanize(); }
	template <std::integral T>
	requires(!std::is_same_v<T, bool>) explicit operator T() const {
		return static_cast<T>(to_int64());
	}
	template <std::floating_point T>
	explicit operator T() const {
		return static_cast<T>(to_double());
	}
	template <typename T>
	requires std::is_enum_v<T>
	explicit operator T() const {
		return static_cast<T>(to_int64());
	}
	GODOT_STANDIN_VARIANT_TYPES(GODOT_STANDIN_VARIANT_IGNORE_ROW, GODOT_STANDIN_VARIANT_VALUE_CONVERSION)
	// nullptr when not an object or once the object is freed.
	explicit operator Object *() const;

	Type get_type() const;
	static String get_type_name(Type p_type);
	String stringify() const;
	bool booleanize() const;
	bool is_null() const { return get_type() == NIL; }
	// The object's id for OBJECT (also once freed), a null id otherwise.
	ObjectID get_object_id() const;

	// Which argument types a bound call accepts for a parameter of type p_to: int, float and bool
	// among themselves; String, StringName and NodePath among themselves; nil or an object for an
	// object; a value of the same type; nothing else. NIL as p_to means "any Variant".
	static bool can_convert_strict(Type p_from, Type p_to);

	bool operator==(const Variant &p_other) const;
	uint32_t hash() const;

private:
	int64_t to_int64() const;
	double to_double() const;
	// The held value when it is a T, else the engine's conversion to T (or T's default).
	template <typename T>
	T converted() const;

	using Storage = standin::VariantStorageOf<std::variant<>, GODOT_STANDIN_VARIANT_TYPES(GODOT_STANDIN_VARIANT_STORAGE_ROW, GODOT_STANDIN_VARIANT_STORAGE_ROW) standin::VariantListEnd>::type;
	Storage data;
};

template <typename... Args>
Variant Callable::call(const Args &...p_args) const {
	const std::array<Variant, sizeof...(Args)> values{ Variant(p_args)... };
	std::array<const Variant *, sizeof...(Args) + 1> pointers{};
	for (size_t i = 0; i < sizeof...(Args); ++i) {
		pointers[i] = &values[i];
	}
	return call_reporting_errors(pointers.data(), static_cast<int>(sizeof...(Args)));
}

template <typename... Args>
void Callable::call_deferred(const Args &...p_args) const {
	const std::array<Variant, sizeof...(Args)> values{ Variant(p_args)... };
	std::array<const Variant *, sizeof...(Args) + 1> pointers{};
	for (size_t i = 0; i < sizeof...(Args); ++i) {
		pointers[i] = &values[i];
	}
	call_deferredp(pointers.data(), static_cast<int>(sizeof...(Args)));
}

} // namespace godot
