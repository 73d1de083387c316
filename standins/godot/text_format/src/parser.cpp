/*
 * Turns configuration text into a Document of sections and entries, or into a ParseError that
 * names a line. DocumentParser walks the text line by line and reads headers and `key = value`
 * lines itself. It hands each value to a ValueParser that shares its TextCursor, so both advance
 * the same position and line count. Errors are thrown as SyntaxError from anywhere in that descent
 * and caught once in guarded, which turns them into the returned ParseError.
 */
#include "text_format/parser.hpp"

#include "text_cursor.hpp"
#include "value_parser.hpp"

#include <fmt/format.h>

namespace godot::standin::text {

namespace {

// Line structure of a file: headers, `key = value` entries, comments and blank lines.
class DocumentParser {
public:
	// values_ keeps a reference to cursor_, which is declared first and so is built first. A
	// three-byte prefix at the very start of the text is skipped so that it never becomes part of
	// the first header or key.
	explicit DocumentParser(std::string_view text) :
			cursor_(text), values_(cursor_) {
		if (cursor_.starts_with("\xEF\xBB\xBF")) {
			for (int skipped = 0; skipped < 3; ++skipped) {
				cursor_.advance();
			}
		}
	}

	// Entries that appear before any header go into an untagged section. That section is created
	// at the first such entry and takes that entry's line.
	Document parse() {
		Document document;
		while (true) {
			cursor_.skip_blanks();
			if (cursor_.at_end()) {
				return document;
			}
			const char c = cursor_.peek();
			if (c == '\n') {
				cursor_.advance();
			} else if (c == ';') {
				cursor_.skip_comment();
			} else if (c == '[') {
				document.sections.push_back(parse_header());
				finish_line("section header");
			} else {
				if (document.sections.empty()) {
					document.sections.push_back(Section{ .line = cursor_.line() });
				}
				document.sections.back().entries.push_back(parse_entry());
				finish_line("value");
			}
		}
	}

private:
	// Attribute values go through the full value parser, so `[node name="a" index=2]` yields two
	// attributes. A header that reaches its line break before ']' is reported on the header's own
	// line, not on the cursor's.
	Section parse_header() {
		Section section{ .line = cursor_.line() };
		cursor_.advance(); // '['
		cursor_.skip_blanks();
		section.tag = read_word();
		if (section.tag.empty()) {
			fail_in_header("missing section name");
		}
		while (true) {
			cursor_.skip_blanks();
			if (cursor_.at_line_end()) {
				throw SyntaxError{ section.line, "missing ']' at the end of the section header" };
			}
			if (cursor_.peek() == ']') {
				cursor_.advance();
				return section;
			}
			const int line = cursor_.line();
			std::string key = read_word();
			if (key.empty()) {
				fail_in_header("expected an attribute name");
			}
			cursor_.skip_blanks();
			if (cursor_.peek() != '=') {
				cursor_.fail(fmt::format("expected '=' after attribute '{}'", key));
			}
			cursor_.advance();
			section.attributes.push_back({ std::move(key), parse_value_on_this_line(), line });
		}
	}

	// Names the offending character only when one is left on the line; for example, `[]` gives
	// "missing section name, found ']'".
	[[noreturn]] void fail_in_header(std::string_view message) {
		if (cursor_.at_line_end()) {
			cursor_.fail(std::string(message));
		}
		cursor_.fail(fmt::format("{}, found {}", message, describe_char(cursor_.peek())));
	}

	// Section names and attribute names: up to a blank, '=', or the header's punctuation.
	std::string read_word() {
		std::string word;
		while (!cursor_.at_line_end()) {
			const char c = cursor_.peek();
			if (TextCursor::is_blank(c) || c == '=' || c == '[' || c == ']' || c == '"' || c == ';') {
				break;
			}
			word.push_back(cursor_.advance());
		}
		return word;
	}

	// Leading blanks were already skipped by parse() and trailing ones are trimmed here, so
	// `config/name = 1` yields the key `config/name`. A bare key that runs to the line end without
	// '=' fails below with "expected '='".
	Entry parse_entry() {
		const int line = cursor_.line();
		std::string key;
		if (cursor_.peek() == '"') {
			key = values_.parse_string_literal();
			cursor_.skip_blanks();
		} else {
			// Keys run up to '=' and may hold '/', '.', ... (`config/name`, `linux.x86_64`).
			while (!cursor_.at_line_end() && cursor_.peek() != '=') {
				key.push_back(cursor_.advance());
			}
			while (!key.empty() && TextCursor::is_blank(key.back())) {
				key.pop_back();
			}
			if (key.empty()) {
				cursor_.fail("missing key before '='");
			}
		}
		if (cursor_.at_line_end() || cursor_.peek() != '=') {
			cursor_.fail(fmt::format("expected '=' after key '{}'", key));
		}
		cursor_.advance();
		return { std::move(key), parse_value_on_this_line(), line };
	}

	// A value must start on the line of its key; it may continue over lines inside brackets.
	Value parse_value_on_this_line() {
		cursor_.skip_blanks();
		// A ';' straight after '=' counts as a missing value, not as the start of a comment.
		if (cursor_.at_line_end() || cursor_.peek() == ';') {
			cursor_.fail("missing value");
		}
		return values_.parse();
	}

	// Allows a trailing comment but leaves the line break itself for parse(), which consumes it
	// and so keeps the line count moving.
	void finish_line(std::string_view after) {
		cursor_.skip_blanks();
		if (!cursor_.at_end() && cursor_.peek() == ';') {
			cursor_.skip_comment();
		}
		if (!cursor_.at_line_end()) {
			cursor_.fail(fmt::format("unexpected {} after {}", describe_char(cursor_.peek()), after));
		}
	}

	TextCursor cursor_;
	ValueParser values_;
};

// Only SyntaxError becomes a ParseError; any other exception leaves the function unchanged.
template <typename T, typename Parse>
ParseResult<T> guarded(Parse parse) {
	try {
		return parse();
	} catch (const SyntaxError &error) {
		return ParseError{ error.line, error.message };
	}
}

} // namespace

std::string ParseError::describe() const {
	return fmt::format("line {}: {}", line, message);
}

ParseResult<Document> parse_document(std::string_view text) {
	return guarded<Document>([text] { return DocumentParser(text).parse(); });
}

// Unlike a document entry, a lone value may be surrounded by blank lines and comments. Anything
// else left after it fails on the line where it starts.
ParseResult<Value> parse_value(std::string_view text) {
	return guarded<Value>([text] {
		TextCursor cursor(text);
		cursor.skip_layout();
		if (cursor.at_end()) {
			cursor.fail("missing value");
		}
		Value value = ValueParser(cursor).parse();
		cursor.skip_layout();
		if (!cursor.at_end()) {
			cursor.fail(fmt::format("unexpected {} after value", describe_char(cursor.peek())));
		}
		return value;
	});
}

} // namespace godot::standin::text
