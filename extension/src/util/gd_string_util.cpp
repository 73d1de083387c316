/*
 * Converts between Godot strings and UTF-8 std::string or string_view, and parses Godot text as
 * 32- or 64-bit integers.
 */
#include "util/gd_string_util.h"

#include <boost/lexical_cast.hpp>
#include <spdlog/spdlog.h>

using namespace godot;

namespace {

// The whole text must form a number of the target type: empty text, trailing characters or an
// out-of-range value such as '3000000000' for int32 are logged and give 0, which a caller cannot
// tell apart from a parsed '0'.
template <typename Integer> Integer parse_integer(const String &text, const char *type_name) {
    const std::string utf8 = GDStringUtil::to_string(text);
    try {
        return boost::lexical_cast<Integer>(utf8);
    } catch (const boost::bad_lexical_cast &error) {
        SPDLOG_ERROR("Failed to convert godot::String '{}' to {}: {}", utf8, type_name, error.what());
        return 0;
    }
}

} // namespace

std::string GDStringUtil::to_string(const String &text) {
    const CharString utf8 = text.utf8();
    return {utf8.get_data(), static_cast<std::size_t>(utf8.length())};
}

std::string GDStringUtil::to_string(const StringName &name) {
    return to_string(String(name));
}

String GDStringUtil::to_string(const std::string &text) {
    return to_string(std::string_view(text));
}

String GDStringUtil::to_string(std::string_view text) {
    // The explicit length means the view needs no terminating NUL.
    return String::utf8(text.data(), static_cast<int64_t>(text.size()));
}

std::int32_t GDStringUtil::to_int32(const String &text) {
    return parse_integer<std::int32_t>(text, "std::int32_t");
}

std::int64_t GDStringUtil::to_int64(const String &text) {
    return parse_integer<std::int64_t>(text, "std::int64_t");
}
