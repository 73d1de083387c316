/*
 * Checks the conversions between engine strings and UTF-8 std::string, std::string_view and
 * StringName, and the parsing of engine text into 32- and 64-bit integers. The integer table gives
 * each row's expected result per width, or marks that width as failing. A failing conversion must
 * return 0 and log exactly one ERROR line that names the text and the target type. A successful
 * one must log no such line. LogCapture gathers what each parameterised test logs, so the counts
 * cover only that row.
 */
#include <gtest/gtest.h>

#include <godot_standin_harness/log_capture.hpp>

#include <limits>
#include <optional>
#include <ostream>

#include "util/gd_string_util.h"

namespace {

using godot::String;

TEST(GDStringUtilText, EngineTextBecomesItsWholeUtf8Encoding) {
    const String text = GDStringUtil::to_string(std::string("Zo\xC3\xAB"));
    // The four input bytes decode to three characters, because the trailing two-byte UTF-8
    // sequence counts as one.
    EXPECT_EQ(text.length(), 3);

    const std::string bytes = GDStringUtil::to_string(text);
    EXPECT_EQ(bytes, "Zo\xC3\xAB");
    EXPECT_EQ(GDStringUtil::to_string(std::string_view(bytes)), text);
}

TEST(GDStringUtilText, ViewsNeedNoTerminator) {
    // The view stops before "-rest", so no terminator follows its last byte; the conversion has to
    // honour the view's length.
    const std::string_view prefix = std::string_view("Zo\xC3\xAB-rest").substr(0, 4);
    EXPECT_EQ(GDStringUtil::to_string(prefix), GDStringUtil::to_string(std::string("Zo\xC3\xAB")));
}

TEST(GDStringUtilText, NamesConvertThroughTheirText) {
    EXPECT_EQ(GDStringUtil::to_string(godot::StringName("signal_enemy_died")), "signal_enemy_died");
}

struct IntegerCase {
    const char *name;
    const char *text;
    // A present value is what the conversion must return; an empty one means it must return 0 and
    // log the failure line.
    std::optional<std::int32_t> as_int32; // empty: the conversion fails
    std::optional<std::int64_t> as_int64;
};

// Makes gtest print only the row's name when a parameter appears in a failure message.
void PrintTo(const IntegerCase &c, std::ostream *out) {
    *out << c.name;
}

class GDStringUtilIntegers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(GDStringUtilIntegers, ParsesSignAndDigitsWithinRange) {
    const IntegerCase &c = GetParam();
    godot::standin::testing::LogCapture logs;
    const String text = GDStringUtil::to_string(std::string(c.text));

    // value_or(0) encodes the rule that a failed parse returns 0; for example, the "12a" row
    // expects 0 from both widths.
    EXPECT_EQ(GDStringUtil::to_int32(text), c.as_int32.value_or(0));
    EXPECT_EQ(GDStringUtil::to_int64(text), c.as_int64.value_or(0));

    const auto failure_line = [&](const char *type) {
        return "Failed to convert godot::String '" + std::string(c.text) + "' to " + type +
               ": bad lexical cast: source type value could not be interpreted as target";
    };
    // Each width is checked on its own: "2147483648" must log exactly one int32 failure and no
    // int64 failure.
    EXPECT_EQ(logs.count(failure_line("std::int32_t"), "ERROR"), c.as_int32 ? 0u : 1u);
    EXPECT_EQ(logs.count(failure_line("std::int64_t"), "ERROR"), c.as_int64 ? 0u : 1u);
}

constexpr std::int32_t INT32_MAX_VALUE = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t INT32_MIN_VALUE = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t INT64_MAX_VALUE = std::numeric_limits<std::int64_t>::max();
// Lets table rows write a failing width as FAILS rather than std::nullopt.
constexpr std::nullopt_t FAILS = std::nullopt;

// Edges at both limits: "2147483648" is one past the int32 maximum, so it fails for int32 but
// parses as int64. Signs and leading zeros are accepted ("+7" and "007" give 7). Whitespace, hex
// prefixes, fractions, a lone sign and the empty text fail for both widths. The name generator
// turns each row's name into its test suffix.
INSTANTIATE_TEST_SUITE_P(
    Table, GDStringUtilIntegers,
    ::testing::Values(IntegerCase{"Int32Max", "2147483647", INT32_MAX_VALUE, INT32_MAX_VALUE},
                      IntegerCase{"Int32Min", "-2147483648", INT32_MIN_VALUE, INT32_MIN_VALUE},
                      IntegerCase{"AboveInt32Max", "2147483648", FAILS, 2147483648},
                      IntegerCase{"Int64Max", "9223372036854775807", FAILS, INT64_MAX_VALUE},
                      IntegerCase{"AboveInt64Max", "9223372036854775808", FAILS, FAILS},
                      IntegerCase{"PlusSign", "+7", 7, 7}, IntegerCase{"LeadingZeros", "007", 7, 7},
                      IntegerCase{"NegativeZero", "-0", 0, 0}, IntegerCase{"Hexadecimal", "0x10", FAILS, FAILS},
                      IntegerCase{"TrailingLetter", "12a", FAILS, FAILS}, IntegerCase{"SignAlone", "+", FAILS, FAILS},
                      IntegerCase{"Empty", "", FAILS, FAILS}, IntegerCase{"LeadingSpace", " 7", FAILS, FAILS},
                      IntegerCase{"TrailingSpace", "7 ", FAILS, FAILS}, IntegerCase{"Fraction", "1.5", FAILS, FAILS}),
    [](const ::testing::TestParamInfo<IntegerCase> &row) { return std::string(row.param.name); });

} // namespace
