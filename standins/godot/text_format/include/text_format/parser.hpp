#pragma once

#include "text_format/document.hpp"
#include "text_format/value.hpp"

#include <cassert>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace godot::standin::text {

struct ParseError {
	int line = 0; // 1-based
	std::string message;

	std::string describe() const; // "line 3: unterminated string"
	bool operator==(const ParseError &) const = default;
};

// Either the parsed content or the first error; parsing never throws.
template <typename T>
class ParseResult {
public:
	ParseResult(T parsed) :
			outcome_(std::move(parsed)) {}
	ParseResult(ParseError error) :
			outcome_(std::move(error)) {}

	bool ok() const { return std::holds_alternative<T>(outcome_); }
	explicit operator bool() const { return ok(); }

	const T &value() const & {
		assert(ok());
		return std::get<T>(outcome_);
	}
	T &&value() && {
		assert(ok());
		return std::get<T>(std::move(outcome_));
	}
	const ParseError &error() const {
		assert(!ok());
		return std::get<ParseError>(outcome_);
	}

private:
	std::variant<T, ParseError> outcome_;
};

// A whole file: optional leading entries, then `[tag ...]` sections with `key = value` lines.
// `;` starts a comment; values may span lines inside brackets, braces and parentheses.
ParseResult<Document> parse_document(std::string_view text);

// One value on its own, e.g. "Vector2(1, 2)"; only whitespace and comments may follow it.
ParseResult<Value> parse_value(std::string_view text);

} // namespace godot::standin::text
