/*
 * Checks that malformed documents and values fail with the expected line and with the expected
 * text in the message. Each MalformedCase gives its input, the line the error must report and a
 * substring of the message. The parameterised test runs parse_document on every case, and two
 * standalone tests cover parse_value.
 */
#include "text_format/parser.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace godot::standin::text {
namespace {

struct MalformedCase {
	std::string_view name;
	std::string_view text;
	int line;
	std::string_view message_part;
};

// Lets the test framework print a failing case by its name instead of its raw text.
void PrintTo(const MalformedCase &malformed, std::ostream *out) {
	*out << malformed.name;
}

class MalformedDocument : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedDocument, FailsOnTheRightLine) {
	const auto result = parse_document(GetParam().text);
	ASSERT_FALSE(result.ok());
	// The streamed describe() text shows the full message whenever the line check fails.
	EXPECT_EQ(result.error().line, GetParam().line) << result.error().describe();
	EXPECT_THAT(result.error().message, testing::HasSubstr(GetParam().message_part));
}

// Strings and brackets may run over lines, so an unclosed one is reported where it opened.
INSTANTIATE_TEST_SUITE_P(
		Cases, MalformedDocument,
		testing::Values(
				MalformedCase{ "UnterminatedString", "[a]\n\nx = \"abc\ny = 2\n", 3, "unterminated string" },
				MalformedCase{ "UnterminatedStringInHeader", "[node name=\"x]\n", 1, "unterminated string" },
				MalformedCase{ "MissingBracketInHeader", "[a]\nx=1\n[node name=\"x\"\ny=2\n", 3, "missing ']'" },
				MalformedCase{ "MissingSectionName", "[]\n", 1, "missing section name" },
				MalformedCase{ "AttributeWithoutEquals", "[node name]\n", 1, "expected '='" },
				MalformedCase{ "BadEscape", "x=1\ny=\"a\\qb\"\n", 2, "invalid escape" },
				MalformedCase{ "ShortUnicodeEscape", "y=\"\\u12\"\n", 1, "hex digits" },
				MalformedCase{ "LoneSurrogate", "y=\"\\ud800x\"\n", 1, "surrogate" },
				MalformedCase{ "UnclosedArrayAtEnd", "[a]\nx = [1,\n2\n", 2, "unterminated array" },
				MalformedCase{ "MismatchedBracket", "x = [1, 2}\n", 1, "expected ',' or ']'" },
				MalformedCase{ "UnclosedDictionaryRunsIntoNextKey", "x = {\n\"a\": 1\ny = 2\n", 3,
						"expected ',' or '}'" },
				MalformedCase{ "DictionaryWithoutColon", "x = {\"a\" 1}\n", 1, "expected ':'" },
				MalformedCase{ "GarbageAfterValue", "[a]\nx = 1 2\n", 2, "after value" },
				MalformedCase{ "GarbageAfterString", "x = \"a\"b\n", 1, "after value" },
				MalformedCase{ "GarbageAfterHeader", "[a] b\n", 1, "after section header" },
				MalformedCase{ "TruncatedConstructor", "x = 1\ny = Vector2(1, ", 2, "unterminated Vector2" },
				MalformedCase{ "TruncatedObject", "x = Object(InputEventKey,\"device\":", 1, "unterminated Object" },
				MalformedCase{ "ObjectWithoutClass", "x = Object(\"device\":1)\n", 1, "class name" },
				MalformedCase{ "KeyWithoutEquals", "[a]\n\njust_a_word\n", 3, "expected '='" },
				MalformedCase{ "KeyWithoutValue", "x =\ny = 1\n", 1, "missing value" },
				MalformedCase{ "MissingKey", " = 1\n", 1, "missing key" },
				MalformedCase{ "BareIdentifier", "x = maybe\n", 1, "unexpected identifier" },
				MalformedCase{ "MalformedNumber", "x = 12ab\n", 1, "malformed number" },
				MalformedCase{ "IntegerOutOfRange", "x = 9223372036854775808\n", 1, "out of range" },
				MalformedCase{ "NodePathWithoutString", "x = NodePath(1)\n", 1, "NodePath" },
				MalformedCase{ "StringNameWithoutQuote", "x = &name\n", 1, "after '&'" },
				MalformedCase{ "DeepNesting",
						std::string_view{ "x = [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
										  "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
										  "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[["
										  "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[" },
						1, "nested too deeply" }),
		[](const testing::TestParamInfo<MalformedCase> &param_info) {
			// Each case's name becomes its test name, so names must stay unique and consist of
			// letters, digits and underscores.
			return std::string(param_info.param.name);
		});

TEST(MalformedValue, TextAfterASingleValueIsRejected) {
	const auto result = parse_value("Vector2(1, 2)\n\n)");
	ASSERT_FALSE(result.ok());
	EXPECT_EQ(result.error().line, 3);
}

TEST(MalformedValue, ErrorDescriptionNamesTheLine) {
	const auto result = parse_value("\n[1,");
	ASSERT_FALSE(result.ok());
	EXPECT_EQ(result.error().describe(), "line 2: unterminated array");
}

} // namespace
} // namespace godot::standin::text
