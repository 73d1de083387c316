#include "scene_value_converter.hpp"

#include <engine_text/variant_text_reader.hpp>

#include <text_format/writer.hpp>

namespace godot::standin {

std::optional<Variant> SceneValueConverter::convert(const text::Value &p_value, std::string *r_reason) const {
	const VariantTextReader reader({
			.containers = true,
			.colors_without_alpha = true,
			.external_resources = [this](const text::Value &p_reference, std::string *r_lookup_reason) {
				return external_resource(p_reference, r_lookup_reason);
			},
	});
	return reader.read(p_value, r_reason);
}

Ref<Resource> SceneValueConverter::external_resource(const text::Value &p_value, std::string *r_reason) const {
	const auto *call = p_value.get_if<text::ConstructorValue>();
	const std::string *id = nullptr;
	if (call != nullptr && call->name == "ExtResource" && call->arguments.size() == 1) {
		id = call->arguments.front().get_if<std::string>();
	}
	if (id == nullptr) {
		*r_reason = "expected ExtResource(\"id\"), got " + text::write_value(p_value);
		return Ref<Resource>();
	}
	const auto found = external_resources.find(*id);
	if (found == external_resources.end()) {
		*r_reason = "unknown external resource id \"" + *id + "\"";
		return Ref<Resource>();
	}
	return found->second;
}

} // namespace godot::standin
