#pragma once

#include "text_format/document.hpp"
#include "text_format/value.hpp"

#include <string>

namespace godot::standin::text {

// The engine's ConfigFile layout: sections in order, separated by one blank line; `[tag]`, a
// blank line, then `key=value` lines. A section with an empty tag gets no header, so it only
// reads back as itself when it comes first. Header attributes, if any, are written as
// `[tag key=value]`.
std::string write_document(const Document &document);

// One value in the engine's notation. Doubles always carry a fraction or an exponent
// (1.0 -> "1.0"); constructor arguments are written as the values they hold, so pass
// integral components as ints to get the engine's `Vector2(1, 2)`.
std::string write_value(const Value &value);

} // namespace godot::standin::text
