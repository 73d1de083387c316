#pragma once

#include <godot_cpp/variant/variant.hpp>

#include <text_format/value.hpp>

#include <optional>

namespace godot::standin {

// Variants in the engine's text notation, as its var_to_str writes them: the reverse of
// VariantTextReader. Reals are written in the shortest form that reads back as the same float,
// whole ones without a fraction inside constructors ("Vector3(1, 0.5, 0)"); dictionary keys in
// the engine's order (text keys alphabetically).
class VariantTextWriter {
public:
	// nullopt for what has no text form here: objects, callables, byte arrays, and containers
	// holding one of those.
	static std::optional<text::Value> write(const Variant &p_value);
};

} // namespace godot::standin
