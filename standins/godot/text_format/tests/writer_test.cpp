/*
 * Checks both the writer's output text and that this text reads back. voice_chat_settings builds a
 * one-section document whose exact bytes are asserted. The ValueWriting suite pins the notation
 * for each kind of Value. The RoundTrip suite writes a document, parses it with parse_document and
 * requires the same model. Failures print values in file notation through the shared PrintTo
 * overloads.
 */
#include "text_format/parser.hpp"
#include "text_format/writer.hpp"

#include "value_printer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace godot::standin::text {
namespace {

// Mixes a bool, an integer, a string and a real, so the expected bytes cover each of these
// notations.
Document voice_chat_settings() {
	Section section{ .tag = "voice_chat" };
	section.entries = { { "enabled", true },
		{ "preferred_capture_device_index", 0 },
		{ "preferred_capture_device", "Mic" },
		{ "microphone_boost", 2.5 } };
	return Document{ { section } };
}

// A named section is written as its header, one blank line, then one key=value line per entry,
// with strings quoted and no spaces around '='.
TEST(DocumentWriter, WritesTheEngineConfigFileBytes) {
	EXPECT_EQ(write_document(voice_chat_settings()),
			"[voice_chat]\n\nenabled=true\npreferred_capture_device_index=0\n"
			"preferred_capture_device=\"Mic\"\nmicrophone_boost=2.5\n");
}

// The unnamed section gets no header. Sections are separated by one blank line, and a section with
// no entries still gets its header and blank line. The real 1.0 keeps its ".0", so it does not
// read back as the integer 1.
TEST(DocumentWriter, SeparatesSectionsWithOneBlankLineAndLeavesTheUnnamedOneBare) {
	Document document{ { Section{ .entries = { { "top", 1 } } }, Section{ .tag = "a", .entries = { { "x", 1.0 } } },
			Section{ .tag = "b" } } };
	EXPECT_EQ(write_document(document), "top=1\n\n[a]\n\nx=1.0\n\n[b]\n\n");
}

// Slashes, dots and dashes stay bare, while a space or an '=' in a key forces quotes.
TEST(DocumentWriter, QuotesKeysThatWouldNotReadBackBare) {
	Document document{ { Section{ .tag = "a", .entries = { { "path/to.key-1", 1 }, { "has space", 2 }, { "a=b", 3 } } } } };
	EXPECT_EQ(write_document(document), "[a]\n\npath/to.key-1=1\n\"has space\"=2\n\"a=b\"=3\n");
}

// A Value to write and the exact text expected for it.
struct WrittenValueCase {
	std::string_view name;
	Value value;
	std::string_view text;
};

void PrintTo(const WrittenValueCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class ValueWriting : public testing::TestWithParam<WrittenValueCase> {};

// Only write_value is checked here, with no key or section around the value.
TEST_P(ValueWriting, UsesTheEngineNotation) {
	EXPECT_EQ(write_value(GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
		Notation, ValueWriting,
		testing::Values(
				WrittenValueCase{ "Null", Value{}, "null" }, WrittenValueCase{ "False", false, "false" },
				WrittenValueCase{ "Int", -12, "-12" }, WrittenValueCase{ "RealOne", 1.0, "1.0" },
				WrittenValueCase{ "RealFraction", 2.5, "2.5" }, WrittenValueCase{ "RealTenth", 0.1, "0.1" },
				WrittenValueCase{ "NegativeZero", -0.0, "0.0" }, WrittenValueCase{ "RealHundred", 100.0, "100.0" },
				WrittenValueCase{ "LargeReal", 1e21, "1e+21" }, WrittenValueCase{ "SmallReal", 1.5e-7, "1.5e-07" },
				WrittenValueCase{ "Inf", std::numeric_limits<double>::infinity(), "inf" },
				WrittenValueCase{ "MinusInf", -std::numeric_limits<double>::infinity(), "-inf" },
				WrittenValueCase{ "Nan", std::numeric_limits<double>::quiet_NaN(), "nan" },
				WrittenValueCase{ "Escapes", "say \"hi\"\\\n\t\x01", R"("say \"hi\"\\\n\t\u0001")" },
				WrittenValueCase{ "Utf8", "caf\u00e9", "\"caf\u00e9\"" },
				WrittenValueCase{ "StringName", StringNameValue{ "n" }, "&\"n\"" },
				WrittenValueCase{ "NodePath", NodePathValue{ "../A" }, "NodePath(\"../A\")" },
				WrittenValueCase{ "Array", ArrayValue{ { 1, "a", ArrayValue{} } }, "[1, \"a\", []]" },
				WrittenValueCase{ "EmptyDictionary", DictionaryValue{}, "{}" },
				WrittenValueCase{ "Dictionary", DictionaryValue{ { { "a", 1 }, { 2, ArrayValue{} } } },
						"{\n\"a\": 1,\n2: []\n}" },
				WrittenValueCase{ "Vector3", ConstructorValue{ "Vector3", { 0, 1.5, -2 } }, "Vector3(0, 1.5, -2)" },
				WrittenValueCase{ "PackedStringArray", ConstructorValue{ "PackedStringArray", { "a", "b" } },
						"PackedStringArray(\"a\", \"b\")" },
				WrittenValueCase{ "Object", ObjectValue{ "InputEventKey", { { "device", -1 }, { "script", Value{} } } },
						"Object(InputEventKey,\"device\":-1,\"script\":null)" }),
		[](const testing::TestParamInfo<WrittenValueCase> &param_info) {
			return std::string(param_info.param.name);
		});

// Whatever the writer produces must read back as the same model.
struct RoundTripCase {
	std::string_view name;
	Document document;
};

void PrintTo(const RoundTripCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class RoundTrip : public testing::TestWithParam<RoundTripCase> {};

// If the parse fails, the written text is streamed with the error so the output that broke is
// visible.
TEST_P(RoundTrip, ReadingBackGivesTheSameModel) {
	const std::string written = write_document(GetParam().document);
	const auto reread = parse_document(written);
	ASSERT_TRUE(reread.ok()) << reread.error().describe() << "\n"
							 << written;
	EXPECT_EQ(reread.value(), GetParam().document);
}

// Gathers the values most likely to lose precision or escaping: int64 limits, the smallest
// denormal, 1/3, control and non-ASCII bytes and a NUL inside a string, nested dictionaries with
// StringName and null keys, a typed array, and an empty key.
Document nested_values() {
	Section section{ .tag = "nested" };
	section.entries = {
		{ "reals", ArrayValue{ { 0.1, 1.0 / 3.0, -2.5e-3, 1e300, std::numeric_limits<double>::denorm_min() } } },
		{ "limits",
				ArrayValue{ { std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max() } } },
		{ "text", std::string("line\nbreak \"quoted\" \\ \x7f \x1b \xe2\x82\xac\0end", 30) },
		{ "map", DictionaryValue{ { { StringNameValue{ "k" }, DictionaryValue{ { { 1, ArrayValue{} } } } }, { Value{}, ConstructorValue{ "Color", { 1, 0, 0.5, 1 } } } } } },
		{ "events", ArrayValue{ { ObjectValue{ "InputEventKey", { { "keycode", 4194320 }, { "pressed", false } } } } } },
		{ "typed", ConstructorValue{ "Array[StringName]", { ArrayValue{ { StringNameValue{ "a" } } } } } },
		{ "path", NodePathValue{ "/root/SignalCarrier" } },
		{ "", "empty key" },
	};
	Section header{
		.tag = "node",
		.attributes = { { "name", "Player" }, { "instance", ConstructorValue{ "ExtResource", { "1_abc" } } } }
	};
	// The unnamed section is placed first, matching how the parser groups entries that come before
	// any header, and a header section with attributes follows.
	return Document{ { Section{ .entries = { { "config_version", 5 } } }, section, header } };
}

// The empty Document checks that writing nothing reads back as no sections.
INSTANTIATE_TEST_SUITE_P(Documents, RoundTrip,
		testing::Values(RoundTripCase{ "Settings", voice_chat_settings() },
				RoundTripCase{ "NestedValuesAndHeaders", nested_values() },
				RoundTripCase{ "Empty", Document{} }),
		[](const testing::TestParamInfo<RoundTripCase> &param_info) {
			return std::string(param_info.param.name);
		});

} // namespace
} // namespace godot::standin::text
