#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <text_format/value.hpp>

#include <functional>
#include <optional>
#include <string>

namespace godot::standin {

// Values of the engine's text formats as Variants, for every file kind that reads them: null,
// bool, int, float, String, StringName, NodePath and the math values (Vector2, Vector2i, Rect2,
// Vector3, Vector3i, Quaternion, AABB, Basis, Transform3D, Color(r, g, b, a)). Each file kind
// widens that set through its rules; like the engine's own value parser, only the caller knows
// what an ExtResource("id") or a SubResource("id") names.
class VariantTextReader {
public:
	// The resource an ExtResource or SubResource value names; null with a reason to refuse it.
	using ResourceLookup = std::function<Ref<Resource>(const text::Value &p_reference, std::string *r_reason)>;
	using ExternalResourceLookup = ResourceLookup;

	struct Rules {
		// Arrays and dictionaries of the values read, and the packed arrays.
		bool containers = false;
		// Color(r, g, b), read as opaque.
		bool colors_without_alpha = false;
		// Without one, ExtResource is refused like any other unknown constructor.
		ExternalResourceLookup external_resources = nullptr;
		// The same for SubResource, the file's own resources.
		ResourceLookup sub_resources = nullptr;
	};

	explicit VariantTextReader(Rules p_rules) :
			rules(std::move(p_rules)) {}

	// nullopt for a value outside the rules, with the lookup's reason or else "unsupported value
	// <the whole value>" in r_reason (which may be null).
	std::optional<Variant> read(const text::Value &p_value, std::string *r_reason) const;

private:
	// r_lookup_reason is only set when the external resource lookup refuses.
	std::optional<Variant> convert(const text::Value &p_value, std::string &r_lookup_reason) const;
	std::optional<Variant> convert_constructor(const text::ConstructorValue &p_call, std::string &r_lookup_reason) const;
	std::optional<Variant> convert_array(const text::ArrayValue &p_array, std::string &r_lookup_reason) const;
	std::optional<Variant> convert_dictionary(const text::DictionaryValue &p_dictionary, std::string &r_lookup_reason) const;

	Rules rules;
};

} // namespace godot::standin
