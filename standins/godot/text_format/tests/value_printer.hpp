#pragma once

// Failure messages show values in the file notation instead of raw bytes.

#include "text_format/document.hpp"
#include "text_format/writer.hpp"

#include <ostream>

namespace godot::standin::text {

inline void PrintTo(const Value &value, std::ostream *out) {
	*out << write_value(value);
}

inline void PrintTo(const Entry &entry, std::ostream *out) {
	*out << entry.key << '=' << write_value(entry.value);
}

inline void PrintTo(const Document &document, std::ostream *out) {
	*out << write_document(document);
}

} // namespace godot::standin::text
