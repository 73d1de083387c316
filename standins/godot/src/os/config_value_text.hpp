#pragma once

#include <godot_cpp/variant/variant.hpp>

#include <text_format/value.hpp>

#include <optional>
#include <string>

namespace godot::standin {

// ConfigFile values to and from the plain text model: every value with a text form (see
// VariantTextWriter), containers of them included.
class ConfigValueText {
public:
	static bool can_hold(const Variant &p_value);
	// Nil for a value can_hold() refuses.
	static text::Value to_text(const Variant &p_value);
	// nullopt with a reason for a value this layer does not hold: ExtResource and Color without
	// alpha, which scenes take, are refused here.
	static std::optional<Variant> from_text(const text::Value &p_value, std::string *r_reason);
};

} // namespace godot::standin
