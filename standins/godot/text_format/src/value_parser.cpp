/*
 * Parses one value in the engine's text notation by recursive descent, dispatching on its first
 * character to strings, numbers, keywords, containers and constructor calls. Each nested level
 * passes depth + 1, and a level past max_depth fails, so the call stack stays bounded. Errors are
 * thrown through the shared TextCursor with its current line. Constructs that run off the end of
 * the text are the exception: they report the line where they opened. Arrays, dictionaries,
 * constructors and Object literals share parse_items for their comma-separated lists.
 */
#include "value_parser.hpp"

#include <boost/locale/utf.hpp>
#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

namespace godot::standin::text {

namespace {

bool is_digit(char c) {
	return c >= '0' && c <= '9';
}

bool is_hex_digit(char c) {
	return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Callers check is_hex_digit first; for example, 'b' gives 11 and 'F' gives 15.
int hex_digit_value(char c) {
	if (is_digit(c)) {
		return c - '0';
	}
	return (c >= 'a' ? c - 'a' : c - 'A') + 10;
}

// Single-character escapes after a backslash and what they stand for.
std::optional<char> simple_escape(char kind) {
	// The two strings run in parallel: the escape letter at position i stands for the character at
	// position i of meanings. The static_assert keeps their lengths equal.
	constexpr std::string_view letters = "ntrabfv\"'\\/";
	constexpr std::string_view meanings = "\n\t\r\a\b\f\v\"'\\/";
	static_assert(letters.size() == meanings.size());
	const auto index = letters.find(kind);
	if (index == std::string_view::npos) {
		return std::nullopt;
	}
	return meanings[index];
}

// UTF-16 surrogate halves, which an escape may only use as a high-then-low pair.
bool is_high_surrogate(char32_t code) {
	return code >= 0xD800 && code <= 0xDBFF;
}
bool is_low_surrogate(char32_t code) {
	return code >= 0xDC00 && code <= 0xDFFF;
}

} // namespace

// ASCII letters and underscore only; digits may follow but not start a name.
bool is_identifier_start(char c) {
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_identifier_char(char c) {
	return is_identifier_start(c) || is_digit(c);
}

// Printable ASCII is quoted and everything else is shown as hex; for example, a tab gives "byte
// 0x09".
std::string describe_char(char c) {
	const auto byte = static_cast<unsigned char>(c);
	if (byte >= 0x20 && byte < 0x7F) {
		return fmt::format("'{}'", c);
	}
	return fmt::format("byte 0x{:02X}", byte);
}

Value ValueParser::parse_value(int depth) {
	// Checked before anything is consumed, so the error points at the line of the first too-deep
	// opener.
	if (depth > max_depth) {
		cursor_.fail("values nested too deeply");
	}
	if (cursor_.at_end()) {
		cursor_.fail("unexpected end of text, expected a value");
	}
	const char c = cursor_.peek();
	if (c == '"') {
		return parse_string_literal();
	}
	if (c == '&') {
		cursor_.advance();
		if (cursor_.at_end() || cursor_.peek() != '"') {
			cursor_.fail("expected '\"' after '&'");
		}
		return StringNameValue{ parse_string_literal() };
	}
	if (c == '[') {
		return parse_array(depth);
	}
	if (c == '{') {
		return parse_dictionary(depth);
	}
	// Requiring a non-identifier character after "-inf" keeps `-infinity` from being read as -inf
	// followed by stray text. That input instead ends in the "unexpected '-'" failure below.
	if (cursor_.starts_with("-inf") && !is_identifier_char(cursor_.peek(4))) {
		for (int skipped = 0; skipped < 4; ++skipped) {
			cursor_.advance();
		}
		return -std::numeric_limits<double>::infinity();
	}
	// A sign must be followed directly by a digit, so `.5` and `-.5` are rejected rather than read
	// as numbers.
	if (is_digit(c) || ((c == '-' || c == '+') && is_digit(cursor_.peek(1)))) {
		return parse_number();
	}
	if (is_identifier_start(c)) {
		return parse_word(depth);
	}
	if (c == '\n') {
		cursor_.fail("missing value");
	}
	cursor_.fail(fmt::format("unexpected {} where a value was expected", describe_char(c)));
}

// The caller has checked that the cursor is on '"'. Because a string may span lines, running out
// of text is reported on the line where the string opened.
std::string ValueParser::parse_string_literal() {
	const int opening_line = cursor_.line();
	cursor_.advance(); // opening quote
	std::string text;
	while (true) {
		if (cursor_.at_end()) {
			throw SyntaxError{ opening_line, "unterminated string" };
		}
		const char c = cursor_.advance();
		if (c == '"') {
			return text;
		}
		if (c == '\\') {
			append_escape(text);
		} else {
			// The engine writes line breaks inside strings as they are.
			text.push_back(c);
		}
	}
}

void ValueParser::append_escape(std::string &out) {
	if (cursor_.at_end()) {
		cursor_.fail("unterminated escape sequence");
	}
	const char kind = cursor_.advance();
	if (const auto plain = simple_escape(kind)) {
		out.push_back(*plain);
		return;
	}
	if (kind != 'u' && kind != 'U') {
		cursor_.fail(fmt::format("invalid escape sequence '\\{}'", kind));
	}

	char32_t code = parse_hex_code(kind == 'u' ? 4 : 6);
	if (is_high_surrogate(code)) {
		if (!cursor_.starts_with("\\u")) {
			cursor_.fail("unpaired surrogate in unicode escape");
		}
		cursor_.advance();
		cursor_.advance();
		const char32_t low = parse_hex_code(4);
		if (!is_low_surrogate(low)) {
			cursor_.fail("unpaired surrogate in unicode escape");
		}
		code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
	}
	// Rejects a lone low surrogate and, through `\U`, any value above 0x10FFFF.
	if (!boost::locale::utf::is_valid_codepoint(code)) {
		cursor_.fail("invalid unicode escape");
	}
	boost::locale::utf::utf_traits<char>::encode(code, std::back_inserter(out));
}

// Reads exactly `digits` hex digits and fails at the first non-hex character. At most six digits
// are read, so the value always fits in char32_t.
char32_t ValueParser::parse_hex_code(int digits) {
	char32_t code = 0;
	for (int index = 0; index < digits; ++index) {
		if (cursor_.at_end() || !is_hex_digit(cursor_.peek())) {
			cursor_.fail(fmt::format("unicode escape needs {} hex digits", digits));
		}
		code = code * 16 + static_cast<char32_t>(hex_digit_value(cursor_.advance()));
	}
	return code;
}

// Consumes an optional sign, then reads either a hex integer or a decimal literal. The decimal
// literal becomes an int64 unless a fraction or an exponent makes it a double.
Value ValueParser::parse_number() {
	std::string literal;
	auto take = [&] { literal.push_back(cursor_.advance()); };
	auto take_digits = [&] {
		while (!cursor_.at_end() && is_digit(cursor_.peek())) {
			take();
		}
	};

	const bool negative = cursor_.peek() == '-';
	if (cursor_.peek() == '+' || negative) {
		cursor_.advance(); // from_chars takes no '+'; the sign is applied below
	}

	if (cursor_.peek() == '0' && (cursor_.peek(1) == 'x' || cursor_.peek(1) == 'X')) {
		cursor_.advance();
		cursor_.advance();
		while (!cursor_.at_end() && is_hex_digit(cursor_.peek())) {
			take();
		}
		std::uint64_t magnitude = 0;
		const auto [end, error] =
				std::from_chars(literal.data(), literal.data() + literal.size(), magnitude, 16);
		// A negative hex value may reach one past int64's maximum. For example,
		// `-0x8000000000000000` has magnitude 2^63, which passes the check and yields int64's
		// minimum.
		const std::uint64_t limit =
				static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
		// An empty literal covers `0x` with no digits after it, and `0xG`.
		if (literal.empty() || error != std::errc{} || magnitude > limit) {
			cursor_.fail("invalid hexadecimal integer");
		}
		if (!cursor_.at_end() && (is_identifier_char(cursor_.peek()) || cursor_.peek() == '.')) {
			cursor_.fail("malformed number");
		}
		// Two's complement: negating the magnitude as unsigned also covers int64's minimum.
		return static_cast<std::int64_t>(negative ? 0 - magnitude : magnitude);
	}

	// from_chars reads the '-' itself here, so `-9223372036854775808` still parses as int64's
	// minimum.
	if (negative) {
		literal.push_back('-');
	}
	bool real = false;
	take_digits();
	if (!cursor_.at_end() && cursor_.peek() == '.') {
		real = true;
		take();
		take_digits();
	}
	// An 'e' counts as an exponent only if a digit follows, directly or after a sign. Thus `1e5`
	// is real, while in `1e` the 'e' is left behind and fails below as a malformed number.
	const char after_e = cursor_.peek(1);
	if ((cursor_.peek() == 'e' || cursor_.peek() == 'E') &&
			(is_digit(after_e) || ((after_e == '+' || after_e == '-') && is_digit(cursor_.peek(2))))) {
		real = true;
		take();
		take();
		take_digits();
	}
	// Text glued to a number is rejected: `12ab` fails on 'a' and `1.5.2` fails on the second '.'.
	if (!cursor_.at_end() && (is_identifier_char(cursor_.peek()) || cursor_.peek() == '.')) {
		cursor_.fail("malformed number");
	}

	const char *first = literal.data();
	const char *last = literal.data() + literal.size();
	if (real) {
		double number = 0.0;
		const auto [end, error] = std::from_chars(first, last, number);
		// Literals beyond double's range, such as `1e999`, make from_chars fail and end up here.
		if (error != std::errc{} || end != last) {
			cursor_.fail(fmt::format("number out of range: {}", literal));
		}
		return number;
	}
	std::int64_t number = 0;
	const auto [end, error] = std::from_chars(first, last, number);
	if (error != std::errc{} || end != last) {
		cursor_.fail(fmt::format("integer out of range: {}", literal));
	}
	return number;
}

// May return an empty string when the cursor is not on an identifier character; callers check for
// that.
std::string ValueParser::parse_identifier() {
	std::string name;
	while (!cursor_.at_end() && is_identifier_char(cursor_.peek())) {
		name.push_back(cursor_.advance());
	}
	return name;
}

// Keywords become plain values; `null` and `nil` both give nil. Any other word must be a
// constructor name, followed by '(' on the same line after optional blanks. For example, `Vector2
// (1, 2)` is accepted, while a bare `maybe` fails.
Value ValueParser::parse_word(int depth) {
	std::string word = parse_identifier();
	if (word == "true") {
		return true;
	}
	if (word == "false") {
		return false;
	}
	if (word == "null" || word == "nil") {
		return Value{};
	}
	if (word == "inf") {
		return std::numeric_limits<double>::infinity();
	}
	if (word == "inf_neg") {
		return -std::numeric_limits<double>::infinity();
	}
	if (word == "nan") {
		return std::numeric_limits<double>::quiet_NaN();
	}
	// Typed containers keep their type list in the name, so `Array[int](...)` yields a constructor
	// named `Array[int]`.
	if ((word == "Array" || word == "Dictionary") && cursor_.peek() == '[') {
		word += parse_type_list();
	}
	cursor_.skip_blanks();
	if (cursor_.at_end() || cursor_.peek() != '(') {
		cursor_.fail(fmt::format("unexpected identifier '{}'", word));
	}
	return parse_constructor(std::move(word), depth);
}

// "[int]" or "[String, int]" after Array/Dictionary, kept verbatim.
std::string ValueParser::parse_type_list() {
	// Takes the '[' and then copies characters up to and including ']'. Reaching the line end, or
	// meeting another '[', fails.
	std::string types{ cursor_.advance() };
	while (!cursor_.at_line_end() && cursor_.peek() != '[') {
		types.push_back(cursor_.advance());
		if (types.back() == ']') {
			return types;
		}
	}
	cursor_.fail("malformed container type");
}

// Called with the cursor on '('. Object literals take their own grammar, and errors inside the
// argument list report the line of this '('.
Value ValueParser::parse_constructor(std::string name, int depth) {
	const int opening_line = cursor_.line();
	cursor_.advance(); // '('
	if (name == "Object") {
		return parse_object(opening_line, depth);
	}
	const std::string what = name + "(...)";
	ConstructorValue call{ std::move(name), {} };
	parse_items(')', opening_line, what, [&] { call.arguments.push_back(parse_value(depth + 1)); });

	// NodePath accepts exactly one string argument and becomes a NodePathValue instead of a
	// generic call.
	if (call.name == "NodePath") {
		const bool single_string = call.arguments.size() == 1 && call.arguments.front().is<std::string>();
		if (!single_string) {
			throw SyntaxError{ opening_line, "NodePath takes one string" };
		}
		return NodePathValue{ *call.arguments.front().get_if<std::string>() };
	}
	return call;
}

// The layout is `Object(Class, "prop": value, ...)`. The class name must come first,
// `Object(Class)` with no properties is accepted, and the comma list after it allows a trailing
// comma.
ObjectValue ValueParser::parse_object(int opening_line, int depth) {
	constexpr std::string_view what = "Object(...)";
	skip_layout_within(opening_line, what);
	ObjectValue object;
	object.class_name = parse_identifier();
	if (object.class_name.empty()) {
		cursor_.fail("Object needs a class name");
	}
	skip_layout_within(opening_line, what);
	if (cursor_.peek() == ')') {
		cursor_.advance();
		return object;
	}
	expect(',', what);
	parse_items(')', opening_line, what, [&] {
		if (cursor_.peek() != '"') {
			cursor_.fail("expected a quoted property name in Object(...)");
		}
		std::string property = parse_string_literal();
		skip_layout_within(opening_line, what);
		expect(':', what);
		skip_layout_within(opening_line, what);
		object.properties.push_back({ std::move(property), parse_value(depth + 1) });
	});
	return object;
}

// The cursor is on '['. The line is taken before advancing, so an unterminated array reports the
// line of its opener.
ArrayValue ValueParser::parse_array(int depth) {
	const int opening_line = cursor_.line();
	cursor_.advance();
	ArrayValue array;
	parse_items(']', opening_line, "array", [&] { array.items.push_back(parse_value(depth + 1)); });
	return array;
}

// Each item is a full value, a ':' and another full value. Keys may be any value, and line breaks
// and comments may surround the ':'.
DictionaryValue ValueParser::parse_dictionary(int depth) {
	constexpr std::string_view what = "dictionary";
	const int opening_line = cursor_.line();
	cursor_.advance();
	DictionaryValue dictionary;
	parse_items('}', opening_line, what, [&] {
		Value key = parse_value(depth + 1);
		skip_layout_within(opening_line, what);
		expect(':', what);
		skip_layout_within(opening_line, what);
		dictionary.entries.push_back({ std::move(key), parse_value(depth + 1) });
	});
	return dictionary;
}

// Starts just after the opener and finishes by consuming `closing`. A comma followed by `closing`
// ends the list, so `[1, 2,]` has two items. A leading comma, as in `[,]`, reaches parse_value on
// ',' and fails there.
template <typename ParseItem>
void ValueParser::parse_items(char closing, int opening_line, std::string_view what, ParseItem parse_item) {
	skip_layout_within(opening_line, what);
	while (cursor_.peek() != closing) {
		parse_item();
		skip_layout_within(opening_line, what);
		if (cursor_.peek() == closing) {
			break;
		}
		if (cursor_.peek() != ',') {
			cursor_.fail(fmt::format("expected ',' or '{}' in {}, found {}", closing, what,
					describe_char(cursor_.peek())));
		}
		cursor_.advance();
		skip_layout_within(opening_line, what);
	}
	cursor_.advance();
}

// Lets lists span lines and comments. If the text ends first, the error names the opening line and
// the construct, as in "unterminated array".
void ValueParser::skip_layout_within(int opening_line, std::string_view what) {
	cursor_.skip_layout();
	if (cursor_.at_end()) {
		throw SyntaxError{ opening_line, fmt::format("unterminated {}", what) };
	}
}

// The found-character part of the message reports "byte 0x00" at the end of text, because peek
// returns '\0' there.
void ValueParser::expect(char wanted, std::string_view what) {
	if (cursor_.peek() != wanted) {
		cursor_.fail(
				fmt::format("expected '{}' in {}, found {}", wanted, what, describe_char(cursor_.peek())));
	}
	cursor_.advance();
}

} // namespace godot::standin::text
