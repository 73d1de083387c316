#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace godot::standin::text {

// Thrown inside the parser only; the public functions turn it into a ParseError.
struct SyntaxError {
	int line;
	std::string message;
};

// Read position over the source text that keeps the 1-based line number current.
class TextCursor {
public:
	explicit TextCursor(std::string_view text) :
			text_(text) {}

	bool at_end() const { return position_ >= text_.size(); }
	bool at_line_end() const { return at_end() || peek() == '\n'; }
	// Callers check at_end() first where a NUL byte could matter; past the end this is '\0'.
	char peek(std::size_t ahead = 0) const {
		return position_ + ahead < text_.size() ? text_[position_ + ahead] : '\0';
	}
	bool starts_with(std::string_view prefix) const { return text_.substr(position_).starts_with(prefix); }
	char advance() {
		const char current = text_[position_++];
		if (current == '\n') {
			++line_;
		}
		return current;
	}
	int line() const { return line_; }

	// Spaces, tabs and carriage returns, but not the line break.
	void skip_blanks() {
		while (!at_end() && is_blank(peek())) {
			advance();
		}
	}
	// From ';' up to, not including, the line break.
	void skip_comment() {
		while (!at_line_end()) {
			advance();
		}
	}
	// Inside brackets a value may continue over lines and comments.
	void skip_layout() {
		while (!at_end()) {
			if (is_blank(peek()) || peek() == '\n') {
				advance();
			} else if (peek() == ';') {
				skip_comment();
			} else {
				return;
			}
		}
	}

	[[noreturn]] void fail(std::string message) const { throw SyntaxError{ line_, std::move(message) }; }

	static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

private:
	std::string_view text_;
	std::size_t position_ = 0;
	int line_ = 1;
};

// "'x'" for printable characters, "byte 0x07" otherwise, for error messages.
std::string describe_char(char c);

} // namespace godot::standin::text
