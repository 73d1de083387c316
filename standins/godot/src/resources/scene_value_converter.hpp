#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <text_format/value.hpp>

#include <map>
#include <optional>
#include <string>

namespace godot::standin {

// Turns a property value of a scene file into a Variant: what VariantTextReader reads, containers
// included, Color with or without alpha, and ExtResource("id"). Anything else is refused with a
// reason.
class SceneValueConverter {
public:
	explicit SceneValueConverter(const std::map<std::string, Ref<Resource>> &p_external_resources) :
			external_resources(p_external_resources) {}

	std::optional<Variant> convert(const text::Value &p_value, std::string *r_reason) const;
	// The resource an ExtResource("id") value names; null with a reason otherwise.
	Ref<Resource> external_resource(const text::Value &p_value, std::string *r_reason) const;

private:
	const std::map<std::string, Ref<Resource>> &external_resources;
};

} // namespace godot::standin
