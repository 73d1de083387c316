#pragma once

#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <text_format/value.hpp>

#include <map>
#include <optional>
#include <string>

namespace godot::standin {

// A scene file's resources by id: its [ext_resource] and [sub_resource] sections.
using SceneResourceMap = std::map<std::string, Ref<Resource>>;

// Turns a property value of a scene file into a Variant: what VariantTextReader reads, containers
// included, Color with or without alpha, ExtResource("id") and SubResource("id"). Anything else is
// refused with a reason.
class SceneValueConverter {
public:
	SceneValueConverter(const SceneResourceMap &p_external_resources, const SceneResourceMap &p_sub_resources) :
			external_resources(p_external_resources), sub_resources(p_sub_resources) {}

	std::optional<Variant> convert(const text::Value &p_value, std::string *r_reason) const;
	// The resource an ExtResource("id") value names; null with a reason otherwise.
	Ref<Resource> external_resource(const text::Value &p_value, std::string *r_reason) const;
	// The resource a SubResource("id") value names; null with a reason otherwise.
	Ref<Resource> sub_resource(const text::Value &p_value, std::string *r_reason) const;

private:
	const SceneResourceMap &external_resources;
	const SceneResourceMap &sub_resources;
};

// The id of the first SubResource("id") inside the value whose id is not in p_known, if any.
std::optional<std::string> find_unknown_sub_resource(const text::Value &p_value, const SceneResourceMap &p_known);

} // namespace godot::standin
