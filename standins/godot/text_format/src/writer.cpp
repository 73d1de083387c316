/*
 * Serialises Documents and Values back into the engine's text notation, mirroring what the parser
 * reads. append_value dispatches through ValueAppender over the Value's storage and recurses for
 * containers, calls and object properties. append_section writes a header line when the section
 * has a tag, then one `key=value` line per entry. write_document joins the sections with one extra
 * line break.
 */
#include "text_format/writer.hpp"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <type_traits>

namespace godot::standin::text {

namespace {

void append_quoted(std::string &out, std::string_view text) {
	out.push_back('"');
	for (const char c : text) {
		switch (c) {
			case '"':
				out += "\\\"";
				break;
			case '\\':
				out += "\\\\";
				break;
			case '\n':
				out += "\\n";
				break;
			case '\t':
				out += "\\t";
				break;
			case '\r':
				out += "\\r";
				break;
			default:
				if (static_cast<unsigned char>(c) < 0x20) {
					out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
				} else {
					out.push_back(c); // UTF-8 passes through untouched
				}
		}
	}
	out.push_back('"');
}

// The shortest text that reads back as the same double, always marked as a real number.
void append_real(std::string &out, double real) {
	// nan, inf and -inf are the words the value parser maps back to these doubles.
	if (std::isnan(real)) {
		out += "nan";
		return;
	}
	if (std::isinf(real)) {
		out += real > 0 ? "inf" : "-inf";
		return;
	}
	// The comparison is also true for -0.0, so both zeros come out as "0.0".
	if (real == 0.0) {
		out += "0.0"; // the engine drops the sign of zero so that files do not flip-flop
		return;
	}
	std::array<char, 32> buffer{};
	const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), real);
	const std::string_view digits(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
	out += digits;
	// to_chars may print an integral double without a point; for example, 3.0 gives "3", which
	// becomes "3.0" so that it parses back as a real. Output such as "1e+20" already holds an 'e'
	// and is kept as it is.
	if (digits.find_first_of(".eE") == std::string_view::npos) {
		out += ".0";
	}
}

// Bare keys read up to '=' and are trimmed, so anything beyond this plain set is quoted.
bool needs_quoted_key(std::string_view key) {
	// For example, `config/name` and `linux.x86_64` stay bare, while `my key` or an empty key is
	// written quoted.
	if (key.empty()) {
		return true;
	}
	for (const char c : key) {
		const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
				c == '_' || c == '/' || c == '.' || c == '-';
		if (!plain) {
			return true;
		}
	}
	return false;
}

void append_value(std::string &out, const Value &value);

// Writes `separator` only between items, never before the first or after the last; an empty range
// writes nothing.
template <typename Items, typename AppendItem>
void append_joined(std::string &out, const Items &items, std::string_view separator, AppendItem append_item) {
	bool first = true;
	for (const auto &item : items) {
		if (!first) {
			out += separator;
		}
		first = false;
		append_item(item);
	}
}

struct ValueAppender {
	std::string &out;

	void operator()(Value::Nil) const { out += "null"; }
	void operator()(bool boolean) const { out += boolean ? "true" : "false"; }
	void operator()(std::int64_t integer) const { out += fmt::format("{}", integer); }
	void operator()(double real) const { append_real(out, real); }
	void operator()(const std::string &string) const { append_quoted(out, string); }
	void operator()(const StringNameValue &name) const {
		out.push_back('&');
		append_quoted(out, name.text);
	}
	void operator()(const NodePathValue &path) const {
		out += "NodePath(";
		append_quoted(out, path.path);
		out.push_back(')');
	}
	void operator()(const ArrayValue &array) const {
		out.push_back('[');
		append_joined(out, array.items, ", ", [this](const Value &item) { append_value(out, item); });
		out.push_back(']');
	}
	// The engine puts each dictionary entry on its own line.
	void operator()(const DictionaryValue &dictionary) const {
		if (dictionary.entries.empty()) {
			out += "{}";
			return;
		}
		out += "{\n";
		append_joined(out, dictionary.entries, ",\n", [this](const DictionaryEntry &entry) {
			append_value(out, entry.key);
			out += ": ";
			append_value(out, entry.value);
		});
		out += "\n}";
	}
	void operator()(const ConstructorValue &call) const {
		out += call.name;
		out.push_back('(');
		append_joined(out, call.arguments, ", ", [this](const Value &item) { append_value(out, item); });
		out.push_back(')');
	}
	// Object literals are written without spaces, as in project.godot's input events.
	void operator()(const ObjectValue &object) const {
		out += "Object(";
		out += object.class_name;
		for (const ObjectProperty &property : object.properties) {
			out.push_back(',');
			append_quoted(out, property.name);
			out.push_back(':');
			append_value(out, property.value);
		}
		out.push_back(')');
	}
};

void append_value(std::string &out, const Value &value) {
	std::visit(ValueAppender{ out }, value.storage());
}

// Attribute keys are written bare, with no quoting check. A header is followed by a blank line,
// and every entry line ends in '\n'.
void append_section(std::string &out, const Section &section) {
	if (!section.tag.empty()) {
		out.push_back('[');
		out += section.tag;
		for (const Entry &attribute : section.attributes) {
			out.push_back(' ');
			out += attribute.key;
			out.push_back('=');
			append_value(out, attribute.value);
		}
		out += "]\n\n";
	}
	for (const Entry &entry : section.entries) {
		if (needs_quoted_key(entry.key)) {
			append_quoted(out, entry.key);
		} else {
			out += entry.key;
		}
		out.push_back('=');
		append_value(out, entry.value);
		out.push_back('\n');
	}
}

} // namespace

std::string write_value(const Value &value) {
	std::string out;
	append_value(out, value);
	return out;
}

// Each section already ends with a line break, so the "\n" separator leaves one blank line between
// sections that have entries.
std::string write_document(const Document &document) {
	std::string out;
	append_joined(out, document.sections, "\n",
			[&out](const Section &section) { append_section(out, section); });
	return out;
}

} // namespace godot::standin::text
