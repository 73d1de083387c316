#pragma once

#include <godot_cpp/core/object_id.hpp>
#include <godot_cpp/variant/array.hpp>
#include <godot_cpp/variant/callable.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/packed_string_array.hpp>
#include <godot_cpp/variant/rect2.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_cpp/variant/vector2.hpp>
#include <godot_cpp/variant/vector3.hpp>

#include <array>
#include <concepts>
#include <cstddef>
#include <type_traits>
#include <variant>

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

} // namespace standin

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
			data(p_value) {}
	template <std::integral T>
	requires(!std::is_same_v<T, bool>)
			Variant(T p_value) :
			data(static_cast<int64_t>(p_value)) {}
	template <std::floating_point T>
	Variant(T p_value) :
			data(static_cast<double>(p_value)) {}
	template <typename T>
	requires std::is_enum_v<T>
	Variant(T p_value) :
			data(static_cast<int64_t>(p_value)) {}
	Variant(const char *p_text) :
			data(String(p_text)) {}
	Variant(const char32_t *p_text) :
			data(String(p_text)) {}
	Variant(const String &p_value) :
			data(p_value) {}
	Variant(const StringName &p_value) :
			data(p_value) {}
	Variant(const NodePath &p_value) :
			data(p_value) {}
	Variant(const Vector2 &p_value) :
			data(p_value) {}
	Variant(const Vector3 &p_value) :
			data(p_value) {}
	Variant(const Rect2 &p_value) :
			data(p_value) {}
	Variant(const Color &p_value) :
			data(p_value) {}
	Variant(const Callable &p_value) :
			data(p_value) {}
	Variant(const Array &p_value) :
			data(p_value) {}
	Variant(const PackedByteArray &p_value) :
			data(p_value) {}
	Variant(const PackedStringArray &p_value) :
			data(p_value) {}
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
	explicit operator String() const { return stringify(); }
	explicit operator StringName() const;
	explicit operator NodePath() const;
	explicit operator Vector2() const;
	explicit operator Vector3() const;
	explicit operator Rect2() const;
	explicit operator Color() const;
	explicit operator Callable() const;
	explicit operator Array() const;
	explicit operator PackedByteArray() const;
	explicit operator PackedStringArray() const;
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

	using Storage = std::variant<std::monostate, bool, int64_t, double, String, StringName, NodePath, Vector2, Vector3,
			Rect2, Color, standin::VariantObjectSlot, Callable, Array, PackedByteArray, PackedStringArray>;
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
