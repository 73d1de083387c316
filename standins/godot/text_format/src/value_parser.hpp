#pragma once

#include "text_cursor.hpp"
#include "text_format/value.hpp"

#include <string>
#include <string_view>

namespace godot::standin::text {

// Recursive descent over one value; the cursor is left right after it.
class ValueParser {
public:
	explicit ValueParser(TextCursor &cursor) :
			cursor_(cursor) {}

	Value parse() { return parse_value(0); }
	std::string parse_string_literal();

private:
	// Deeper input is hostile or broken; the limit keeps the stack bounded.
	static constexpr int max_depth = 128;

	Value parse_value(int depth);
	Value parse_number();
	Value parse_word(int depth);
	ArrayValue parse_array(int depth);
	DictionaryValue parse_dictionary(int depth);
	Value parse_constructor(std::string name, int depth);
	ObjectValue parse_object(int opening_line, int depth);
	std::string parse_identifier();
	std::string parse_type_list();
	void append_escape(std::string &out);
	char32_t parse_hex_code(int digits);

	// Calls `parse_item` for each comma-separated item up to `closing`; a trailing comma is
	// accepted.
	template <typename ParseItem>
	void parse_items(char closing, int opening_line, std::string_view what, ParseItem parse_item);
	void skip_layout_within(int opening_line, std::string_view what);
	void expect(char wanted, std::string_view what);

	TextCursor &cursor_;
};

bool is_identifier_start(char c);
bool is_identifier_char(char c);

} // namespace godot::standin::text
