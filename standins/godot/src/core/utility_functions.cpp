/*
 * Converts between Variants and their text form with the standin text writer and reader, passing
 * UTF-8 between String and the text library. A value the writer rejects becomes an empty text
 * value. Text that fails to parse or read becomes a nil Variant instead of an error.
 */
#include <godot_cpp/variant/utility_functions.hpp>

#include "core_internal.hpp"
#include <engine_text/variant_text_reader.hpp>
#include <engine_text/variant_text_writer.hpp>

#include <text_format/parser.hpp>
#include <text_format/writer.hpp>

namespace godot {

String UtilityFunctions::var_to_str(const Variant &p_variable) {
	const std::string text = standin::text::write_value(standin::VariantTextWriter::write(p_variable).value_or(standin::text::Value()));
	return String::utf8(text.data(), static_cast<int64_t>(text.size()));
}

Variant UtilityFunctions::str_to_var(const String &p_string) {
	const standin::text::ParseResult<standin::text::Value> parsed = standin::text::parse_value(standin::to_utf8(p_string));
	if (!parsed) {
		return Variant();
	}
	// containers = true lets the reader build container values.
	return standin::VariantTextReader({ .containers = true }).read(parsed.value(), nullptr).value_or(Variant());
}

} // namespace godot
