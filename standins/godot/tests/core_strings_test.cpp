/*
 * Checks that the standin's Error and property constants carry the engine's numbers. It also
 * checks that String, StringName and NodePath match the engine in UTF-8 and Latin-1 decoding,
 * integer parsing and formatting, searching and splitting, and path parsing. Where many inputs
 * share one check, the tests run over a table of rows, and SCOPED_TRACE names the row that failed.
 * For invalid UTF-8, an EngineMessageCapture counts the engine errors raised.
 */
#include <godot_cpp/classes/global_constants.hpp>
#include <godot_cpp/variant/node_path.hpp>
#include <godot_cpp/variant/string.hpp>
#include <godot_cpp/variant/string_name.hpp>
#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace godot;

namespace {

// A sample of enum members with their expected numbers. Members left out of the table are not
// checked here.
TEST(CoreErrorEnum, NamesAndValuesMatchTheEngine) {
	struct Row {
		Error value;
		int number;
	};
	const Row rows[] = {
		{ OK, 0 },
		{ FAILED, 1 },
		{ ERR_UNAVAILABLE, 2 },
		{ ERR_FILE_NOT_FOUND, 7 },
		{ ERR_FILE_CANT_OPEN, 12 },
		{ ERR_PARSE_ERROR, 43 },
		{ ERR_INVALID_PARAMETER, 31 },
		{ ERR_METHOD_NOT_FOUND, 37 },
		{ ERR_BUSY, 44 },
		{ ERR_PRINTER_ON_FIRE, 48 },
	};
	for (const Row &row : rows) {
		EXPECT_EQ(static_cast<int>(row.value), row.number);
	}
	EXPECT_EQ(PROPERTY_HINT_ENUM, 2);
	EXPECT_EQ(PROPERTY_HINT_TYPE_STRING, 23);
	EXPECT_EQ(PROPERTY_HINT_NODE_PATH_TO_EDITED_NODE, 24);
	// The default usage is exactly the storage and editor flags combined, with no other bit set.
	EXPECT_EQ(PROPERTY_USAGE_DEFAULT, PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR);
}

TEST(CoreString, Utf8RoundTripCountsCodePoints) {
	const char bytes[] = "No\xC3\xAB"; // "Noë"
	const String text = String::utf8(bytes);
	// Three code points come from four bytes, because the last character is a two-byte UTF-8
	// sequence.
	EXPECT_EQ(text.length(), 3);
	EXPECT_EQ(text[2], U'\u00EB');
	const CharString encoded = text.utf8();
	EXPECT_EQ(encoded.length(), 4);
	EXPECT_EQ(std::string(encoded.get_data()), std::string(bytes));
	// The explicit-length overload decodes the same bytes back to an equal String.
	EXPECT_EQ(String::utf8(encoded.get_data(), encoded.length()), text);
}

// The char pointer constructor takes each byte as one code point. The single byte \xEB therefore
// gives the same String as its two-byte UTF-8 form.
TEST(CoreString, CharPointerConstructorDecodesLatin1) {
	const String text("No\xEB");
	EXPECT_EQ(text.length(), 3);
	EXPECT_EQ(text[2], U'\u00EB');
	EXPECT_EQ(text, String::utf8("No\xC3\xAB"));
}

// The bad byte becomes one U+FFFD replacement character, the bytes around it are kept, and the
// parse raises exactly one error.
TEST(CoreString, InvalidUtf8IsReplacedWithOneEngineError) {
	standin::EngineMessageCapture capture;
	String text;
	EXPECT_EQ(text.parse_utf8("a\xFF"
							  "b"),
			ERR_INVALID_DATA);
	EXPECT_EQ(text, String(U"a\uFFFDb"));
	EXPECT_EQ(capture.error_count(), 1u);
}

// to_int skips letters and a minus sign inside the digits ("a1b2" and "1-2" both give 12), but
// stops at a decimal point ("1.9" gives 1). is_valid_int accepts only an optional single sign
// followed by digits, so a space, a second sign or a bare sign fails.
TEST(CoreString, IntegerParsingAndFormattingFollowTheEngine) {
	struct Row {
		const char *text;
		int64_t to_int;
		bool valid_int;
	};
	const Row rows[] = {
		{ "12", 12, true },
		{ "", 0, false },
		{ "-5", -5, true },
		{ "+7", 7, true },
		{ "007", 7, true },
		{ "+", 0, false },
		{ "-", 0, false },
		{ "1.9", 1, false },
		{ "a1b2", 12, false },
		{ "1-2", 12, false },
		{ " 3", 3, false },
		{ "--4", 4, false },
		{ "2", 2, true },
	};
	for (const Row &row : rows) {
		SCOPED_TRACE(row.text);
		EXPECT_EQ(String(row.text).to_int(), row.to_int);
		EXPECT_EQ(String(row.text).is_valid_int(), row.valid_int);
	}
	// num prints no trailing ".0" for whole values, and its second argument limits the number of
	// decimals. num_int64 takes a base and an uppercase flag. It also formats INT64_MIN in full.
	EXPECT_EQ(String::num(40), "40");
	EXPECT_EQ(String::num(2.5), "2.5");
	EXPECT_EQ(String::num(-0.125), "-0.125");
	EXPECT_EQ(String::num(1.23456, 2), "1.23");
	EXPECT_EQ(String::num_int64(-5), "-5");
	EXPECT_EQ(String::num_int64(255, 16), "ff");
	EXPECT_EQ(String::num_int64(255, 16, true), "FF");
	EXPECT_EQ(String::num_int64(INT64_MIN), "-9223372036854775808");
}

TEST(CoreString, SearchAndSplit) {
	const String text = "a/b//c";
	EXPECT_TRUE(text.begins_with("a/"));
	EXPECT_TRUE(text.ends_with("/c"));
	EXPECT_EQ(text.find("b"), 2);
	EXPECT_EQ(text.find("z"), -1);
	EXPECT_EQ(text.substr(2, 1), "b");
	// The double slash leaves an empty piece, so "a", "b", "", "c" gives 4. With allow_empty false
	// the result is 3.
	EXPECT_EQ(text.split("/").size(), 4);
	EXPECT_EQ(text.split("/", false).size(), 3);
	EXPECT_EQ(String("x") + "y" + String("z"), "xyz");
	EXPECT_TRUE(String("a") < String("b"));
	EXPECT_EQ(StringName("name"), StringName(String("name")));
	EXPECT_EQ(String(StringName("name")), "name");
}

// A leading slash makes a path absolute. Colons start subnames: "position" and "x" are the two
// subnames after two node names. Converting back to String gives the original text.
TEST(CoreNodePath, ParsesAbsoluteRelativeAndSubnames) {
	const NodePath absolute("/root/SignalCarrier");
	EXPECT_TRUE(absolute.is_absolute());
	EXPECT_EQ(absolute.get_name_count(), 2);
	EXPECT_EQ(absolute.get_name(1), StringName("SignalCarrier"));
	EXPECT_EQ(String(absolute), "/root/SignalCarrier");

	const NodePath relative("MicToggleContainer/MicToggle:position:x");
	EXPECT_FALSE(relative.is_absolute());
	EXPECT_EQ(relative.get_name_count(), 2);
	EXPECT_EQ(relative.get_subname_count(), 2);
	EXPECT_EQ(String(relative), "MicToggleContainer/MicToggle:position:x");

	// "." and ".." are kept as ordinary names. A default path and a path built from empty text are
	// both empty.
	EXPECT_EQ(NodePath("..").get_name(0), StringName(".."));
	EXPECT_EQ(NodePath(".").get_name_count(), 1);
	EXPECT_TRUE(NodePath().is_empty());
	EXPECT_TRUE(NodePath("").is_empty());
}

} // namespace
