/*
 * Bridges Variant values and the text model: holding and writing both go through
 * VariantTextWriter, and reading uses a VariantTextReader with containers turned on.
 */
#include "config_value_text.hpp"

#include <engine_text/variant_text_reader.hpp>
#include <engine_text/variant_text_writer.hpp>

namespace godot::standin {

bool ConfigValueText::can_hold(const Variant &p_value) {
	return VariantTextWriter::write(p_value).has_value();
}

text::Value ConfigValueText::to_text(const Variant &p_value) {
	return VariantTextWriter::write(p_value).value_or(text::Value());
}

std::optional<Variant> ConfigValueText::from_text(const text::Value &p_value, std::string *r_reason) {
	return VariantTextReader({ .containers = true }).read(p_value, r_reason);
}

} // namespace godot::standin
