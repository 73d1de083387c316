/*
 * Describes a property (type, name, editor hint, usage flags) and a method (name, return value,
 * flags, arguments, defaults) as plain values. MethodInfo's variadic constructors build one
 * PropertyInfo per trailing argument, in call order, so each trailing argument must be a
 * PropertyInfo.
 */
#pragma once

#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <cstdint>
#include <vector>

namespace godot {

struct PropertyInfo {
	Variant::Type type = Variant::NIL;
	StringName name;
	StringName class_name;
	uint32_t hint = PROPERTY_HINT_NONE;
	String hint_string;
	uint32_t usage = PROPERTY_USAGE_DEFAULT;

	PropertyInfo() = default;
	// The class name comes last, after the usage flags, although it is the third field.
	PropertyInfo(Variant::Type p_type, const StringName &p_name, PropertyHint p_hint = PROPERTY_HINT_NONE,
			const String &p_hint_string = String(), uint32_t p_usage = PROPERTY_USAGE_DEFAULT,
			const StringName &p_class_name = StringName()) :
			type(p_type),
			name(p_name), class_name(p_class_name), hint(p_hint), hint_string(p_hint_string), usage(p_usage) {}

	bool operator==(const PropertyInfo &p_other) const = default;
};

struct MethodInfo {
	StringName name;
	PropertyInfo return_val;
	uint32_t flags = METHOD_FLAGS_DEFAULT;
	std::vector<PropertyInfo> arguments;
	// No constructor fills this; defaults are added after construction.
	std::vector<Variant> default_arguments;

	MethodInfo() = default;
	template <typename... Args>
	MethodInfo(const StringName &p_name, const Args &...p_args) :
			name(p_name), arguments{ PropertyInfo(p_args)... } {}
	// Only the return type is set; return_val keeps an empty name and no hint.
	template <typename... Args>
	MethodInfo(Variant::Type p_return_type, const StringName &p_name, const Args &...p_args) :
			name(p_name), arguments{ PropertyInfo(p_args)... } {
		return_val.type = p_return_type;
	}
	// A name given as C text picks the named constructor, not the enum one.
	template <typename... Args>
	MethodInfo(const char *p_name, const Args &...p_args) :
			name(p_name), arguments{ PropertyInfo(p_args)... } {}
};

} // namespace godot
