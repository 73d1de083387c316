#pragma once

#include <godot_cpp/variant/variant.hpp>

namespace godot {

// The engine's global functions; only those the stand-in needs so far.
class UtilityFunctions {
public:
	// The value in the text notation of scene and settings files: "Vector3(1, 0.5, 0)".
	static String var_to_str(const Variant &p_variable);
	// The reverse; null for text that is not one value of that notation.
	static Variant str_to_var(const String &p_string);
};

} // namespace godot
