/*
 * Round-trips values through var_to_str and str_to_var. Each case must give the exact engine text
 * and read back as an equal value of the same type. The cases are TextCase rows run as a
 * parameterized suite, named by each row's name field for the test names and for PrintTo. Two
 * further tests check that Basis and Transform3D text lists basis rows, and that text which does
 * not parse as one whole value reads back as nil.
 */
#include <godot_cpp/variant/utility_functions.hpp>
#include <godot_cpp/variant/variant.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace godot;

namespace {

// Converts to std::string so the result compares against the row's char text with EXPECT_EQ.
std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

// Keys of three types, added in an order unlike the one the expected text shows.
Dictionary sample_dictionary() {
	Dictionary dictionary;
	dictionary["speed"] = 2.5;
	dictionary[StringName("alpha")] = Vector3(1, 0, 0);
	dictionary[2] = Array{ "x", 1 };
	return dictionary;
}

struct TextCase {
	const char *name;
	Variant value;
	const char *text;
};

// Lets gtest print the case name in failure messages instead of the raw bytes of the struct.
void PrintTo(const TextCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class CoreValueText : public ::testing::TestWithParam<TextCase> {};

// The engine's var_to_str text, and back to an equal value of the same type.
TEST_P(CoreValueText, WritesTheEngineTextAndReadsItBack) {
	const TextCase &row = GetParam();
	EXPECT_EQ(utf8(UtilityFunctions::var_to_str(row.value)), row.text);
	const Variant read_back = UtilityFunctions::str_to_var(row.text);
	// The type check matters because Variant equality alone would accept an INT for the "1.0"
	// FLOAT case, since 1 equals 1.0.
	EXPECT_EQ(read_back.get_type(), row.value.get_type());
	EXPECT_EQ(read_back, row.value);
}

INSTANTIATE_TEST_SUITE_P(Values, CoreValueText,
		::testing::Values(
				// Each basis row in turn, then the origin.
				TextCase{ "Transform3D", Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12)), "Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)" },
				TextCase{ "IdentityTransform3D", Transform3D(), "Transform3D(1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0)" },
				TextCase{ "Basis", Basis(1, 2, 3, 4, 5, 6, 7, 8, 9.5f), "Basis(1, 2, 3, 4, 5, 6, 7, 8, 9.5)" },
				TextCase{ "Quaternion", Quaternion(0, 0.1f, -0.5f, 1), "Quaternion(0, 0.1, -0.5, 1)" },
				TextCase{ "AABB", AABB(Vector3(-1, 0, 1), Vector3(2, 0.25f, 3)), "AABB(-1, 0, 1, 2, 0.25, 3)" },
				TextCase{ "Vector2i", Vector2i(-3, 4), "Vector2i(-3, 4)" },
				TextCase{ "Vector3i", Vector3i(1, -2, 3), "Vector3i(1, -2, 3)" },
				TextCase{ "PackedInt32Array", PackedInt32Array{ 1, -2, 3 }, "PackedInt32Array(1, -2, 3)" },
				TextCase{ "PackedInt64Array", PackedInt64Array{ 9'000'000'000 }, "PackedInt64Array(9000000000)" },
				TextCase{ "PackedFloat32Array", PackedFloat32Array{ 0.1f, 2, -0.0f }, "PackedFloat32Array(0.1, 2, 0)" },
				TextCase{ "PackedFloat64Array", PackedFloat64Array{ 0.1, 1e-20 }, "PackedFloat64Array(0.1, 1e-20)" },
				TextCase{ "PackedVector2Array", PackedVector2Array{ Vector2(1, 2), Vector2(0.5f, 0) }, "PackedVector2Array(1, 2, 0.5, 0)" },
				TextCase{ "PackedVector3Array", PackedVector3Array{ Vector3(1, 2, 3), Vector3(4, 5, 6.5f) }, "PackedVector3Array(1, 2, 3, 4, 5, 6.5)" },
				TextCase{ "PackedColorArray", PackedColorArray{ Color(1, 0.5f, 0, 1) }, "PackedColorArray(1, 0.5, 0, 1)" },
				TextCase{ "EmptyPackedArray", PackedVector3Array(), "PackedVector3Array()" },
				// Keys by type, then text keys alphabetically, whatever the order they were added in.
				TextCase{ "Dictionary", sample_dictionary(), "{\n2: [\"x\", 1],\n&\"alpha\": Vector3(1, 0, 0),\n\"speed\": 2.5\n}" },
				TextCase{ "EmptyDictionary", Dictionary(), "{}" },
				TextCase{ "Float", 1.0, "1.0" }),
		[](const ::testing::TestParamInfo<TextCase> &p_info) { return std::string(p_info.param.name); });

// The Basis text is row by row: basis[0] is the row (1, 2, 3), while column 0 is (1, 4, 7).
TEST(CoreValueTextRows, TheTextListsBasisRowsNotAxes) {
	const Transform3D read = static_cast<Transform3D>(UtilityFunctions::str_to_var("Transform3D(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12)"));
	EXPECT_EQ(read.basis[0], Vector3(1, 2, 3));
	EXPECT_EQ(read.basis.get_column(0), Vector3(1, 4, 7));
	EXPECT_EQ(read.origin, Vector3(10, 11, 12));
	// A quarter turn about Y: the X axis (first column) points to -Z.
	const Basis turn = static_cast<Basis>(UtilityFunctions::str_to_var("Basis(0, 0, 1, 0, 1, 0, -1, 0, 0)"));
	EXPECT_EQ(turn.get_column(0), Vector3(0, 0, -1));
	EXPECT_TRUE(turn.is_equal_approx(Basis(Vector3(0, 1, 0), static_cast<real_t>(Math_PI / 2))));
}

// Too few numbers, a fraction for an integer vector, a key with no value and empty text all give
// NIL rather than a partly filled value.
TEST(CoreValueTextRows, TextThatIsNotOneValueReadsAsNull) {
	for (const char *text : { "Transform3D(1, 2, 3)", "PackedVector3Array(1, 2)", "Vector2i(1.5, 2)", "{ \"a\": }", "" }) {
		EXPECT_EQ(UtilityFunctions::str_to_var(text).get_type(), Variant::NIL) << text;
	}
}

} // namespace
