#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>

// Conversions between engine strings and standard strings (UTF-8 both ways) and from text to
// integers.
class GDStringUtil {
public:
    static std::string to_string(const godot::String &text);
    static std::string to_string(const godot::StringName &name);
    static godot::String to_string(const std::string &text);
    static godot::String to_string(std::string_view text);

    // An optional sign and decimal digits only, within range; otherwise 0 after a logged error.
    static std::int32_t to_int32(const godot::String &text);
    static std::int64_t to_int64(const godot::String &text);
};
