/*
 * Maps text-format values to Variants. Each call configures a VariantTextReader and routes its
 * ExtResource and SubResource references to lookups in the two resource maps. The converter holds
 * those maps by reference, so it sees resources added to them after it was made.
 * find_unknown_sub_resource separately walks a value's nesting to find a SubResource id that a map
 * lacks.
 */
#include "scene_value_converter.hpp"

#include <engine_text/variant_text_reader.hpp>

#include <text_format/writer.hpp>

#include <type_traits>

namespace godot::standin {

namespace {

// The id of Name("id"); null for any other value.
const std::string *reference_id(const text::Value &p_value, const char *p_name) {
	const auto *call = p_value.get_if<text::ConstructorValue>();
	// Only a constructor with this exact name and exactly one argument counts, so SubResource("a",
	// 1) gives null.
	if (call == nullptr || call->name != p_name || call->arguments.size() != 1) {
		return nullptr;
	}
	// A non-string argument, as in ExtResource(3), also gives null.
	return call->arguments.front().get_if<std::string>();
}

Ref<Resource> look_up(const text::Value &p_value, const char *p_name, const SceneResourceMap &p_resources,
		const char *p_kind, std::string *r_reason) {
	const std::string *id = reference_id(p_value, p_name);
	// The reason quotes the value back as the text_format writer renders it.
	if (id == nullptr) {
		*r_reason = std::string("expected ") + p_name + "(\"id\"), got " + text::write_value(p_value);
		return Ref<Resource>();
	}
	const auto found = p_resources.find(*id);
	if (found == p_resources.end()) {
		*r_reason = std::string("unknown ") + p_kind + " id \"" + *id + "\"";
		return Ref<Resource>();
	}
	// The map's own Ref is returned, so every reference to one id shares a single resource.
	return found->second;
}

} // namespace

std::optional<Variant> SceneValueConverter::convert(const text::Value &p_value, std::string *r_reason) const {
	const VariantTextReader reader({
			.containers = true,
			.colors_without_alpha = true,
			.external_resources = [this](const text::Value &p_reference, std::string *r_lookup_reason) { return external_resource(p_reference, r_lookup_reason); },
			.sub_resources = [this](const text::Value &p_reference, std::string *r_lookup_reason) { return sub_resource(p_reference, r_lookup_reason); },
	});
	return reader.read(p_value, r_reason);
}

Ref<Resource> SceneValueConverter::external_resource(const text::Value &p_value, std::string *r_reason) const {
	return look_up(p_value, "ExtResource", external_resources, "external resource", r_reason);
}

Ref<Resource> SceneValueConverter::sub_resource(const text::Value &p_value, std::string *r_reason) const {
	return look_up(p_value, "SubResource", sub_resources, "sub-resource", r_reason);
}

std::optional<std::string> find_unknown_sub_resource(const text::Value &p_value, const SceneResourceMap &p_known) {
	// A SubResource call is judged by its own id and is not searched further.
	if (const std::string *id = reference_id(p_value, "SubResource")) {
		return p_known.contains(*id) ? std::nullopt : std::optional<std::string>(*id);
	}
	return std::visit(
			[&](const auto &p_content) -> std::optional<std::string> {
				using Content = std::decay_t<decltype(p_content)>;
				if constexpr (std::is_same_v<Content, text::ArrayValue>) {
					for (const text::Value &item : p_content.items) {
						// The search is depth first in file order: for [SubResource("a"),
						// SubResource("b")] with only "a" known, the result is "b".
						if (auto id = find_unknown_sub_resource(item, p_known)) {
							return id;
						}
					}
				} else if constexpr (std::is_same_v<Content, text::DictionaryValue>) {
					for (const text::DictionaryEntry &entry : p_content.entries) {
						// Dictionary keys are searched as well as values.
						if (auto id = find_unknown_sub_resource(entry.key, p_known)) {
							return id;
						}
						if (auto id = find_unknown_sub_resource(entry.value, p_known)) {
							return id;
						}
					}
				} else if constexpr (std::is_same_v<Content, text::ConstructorValue>) {
					for (const text::Value &argument : p_content.arguments) {
						if (auto id = find_unknown_sub_resource(argument, p_known)) {
							return id;
						}
					}
				}
				return std::nullopt;
			},
			p_value.storage());
}

} // namespace godot::standin
