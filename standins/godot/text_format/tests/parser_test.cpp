/*
 * Checks the text-format parser against whole engine files and against single values. parse_ok
 * parses a document and turns any failure into a test failure that carries the error's
 * description, so each document test can assert on the resulting sections directly. The project,
 * extension and scene fixtures cover an unnamed leading section, slashed and dotted keys, header
 * attributes, multi-line dictionaries and Object events. The parameterised ValueParsing suite maps
 * one literal to one expected Value. Line numbers asserted below are 1-based lines of the fixture
 * text.
 */
#include "text_format/parser.hpp"

#include "value_printer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace godot::standin::text {
namespace {

// On a failed parse the EXPECT records the error, and the caller still gets an empty Document back
// instead of an exception.
Document parse_ok(std::string_view text) {
	auto result = parse_document(text);
	// The message is built from the error only when the result failed, so error() is never read on
	// a success.
	EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error().describe());
	return result.ok() ? std::move(result).value() : Document{};
}

constexpr std::string_view project_godot = R"(; Engine configuration file.
; It's best edited using the editor UI and not directly,

config_version=5

[application]

config/name="Quillmoor"
run/main_scene="res://main.tscn"
config/features=PackedStringArray("4.4", "Forward Plus")

[autoload]

SignalCarrier="*res://autoload/signal_carrier.tscn"
NetworkCoordinator="*res://autoload/network_coordinator.tscn"

[input]

move_forward={
"deadzone": 0.2,
"events": [Object(InputEventKey,"resource_local_to_scene":false,"resource_name":"","device":-1,"window_id":0,"alt_pressed":false,"keycode":4194320,"physical_keycode":0,"unicode":0,"echo":false,"script":null)
, Object(InputEventKey,"device":-1,"physical_keycode":87,"unicode":119)
]
}
)";

// Entries before the first bracketed header form a section with an empty tag. Its line is that of
// its first entry (4), not 1. With application, autoload and input this makes 4 sections.
TEST(ProjectFile, LeadingEntriesFormAnUnnamedSection) {
	const Document document = parse_ok(project_godot);
	ASSERT_EQ(document.sections.size(), 4U);
	EXPECT_EQ(document.sections[0].tag, "");
	EXPECT_EQ(document.sections[0].line, 4);
	EXPECT_EQ(*document.sections[0].get<std::int64_t>("config_version"), 5);
}

TEST(ProjectFile, ApplicationAndAutoloadEntriesKeepOrderAndSlashedKeys) {
	const Document document = parse_ok(project_godot);
	const Section *application = document.find_section("application");
	ASSERT_NE(application, nullptr);
	EXPECT_EQ(*application->get<std::string>("run/main_scene"), "res://main.tscn");
	// A PackedStringArray(...) call parses to a ConstructorValue that holds its arguments as plain
	// strings.
	EXPECT_EQ(*application->entry("config/features"),
			Value(ConstructorValue{ "PackedStringArray", { "4.4", "Forward Plus" } }));

	const Section *autoload = document.find_section("autoload");
	ASSERT_NE(autoload, nullptr);
	ASSERT_EQ(autoload->entries.size(), 2U);
	EXPECT_EQ(autoload->entries[0].key, "SignalCarrier");
	EXPECT_EQ(autoload->entries[0].value, Value("*res://autoload/signal_carrier.tscn"));
	EXPECT_EQ(autoload->entries[1].key, "NetworkCoordinator");
	EXPECT_EQ(autoload->entries[1].line, 15);
}

// move_forward's braces span several lines, and its array breaks before a comma. The dictionary
// keeps its keys as Values in written order: deadzone, then events.
TEST(ProjectFile, InputActionSpansLinesWithObjectEvents) {
	const Document document = parse_ok(project_godot);
	const auto *action = document.find_section("input")->get<DictionaryValue>("move_forward");
	ASSERT_NE(action, nullptr);
	ASSERT_EQ(action->entries.size(), 2U);
	EXPECT_EQ(action->entries[0].key, Value("deadzone"));
	EXPECT_EQ(action->entries[0].value, Value(0.2));

	const auto *events = action->entries[1].value.get_if<ArrayValue>();
	ASSERT_NE(events, nullptr);
	ASSERT_EQ(events->items.size(), 2U);
	const auto *key_event = events->items[0].get_if<ObjectValue>();
	ASSERT_NE(key_event, nullptr);
	EXPECT_EQ(key_event->class_name, "InputEventKey");
	// The first event lists ten properties, and the indexes below follow their file order: device
	// is the third (index 2), keycode the sixth (index 5), and script, written null, the tenth
	// (index 9).
	ASSERT_EQ(key_event->properties.size(), 10U);
	EXPECT_EQ(key_event->properties[2], (ObjectProperty{ "device", -1 }));
	EXPECT_EQ(key_event->properties[5], (ObjectProperty{ "keycode", 4194320 }));
	EXPECT_EQ(key_event->properties[9], (ObjectProperty{ "script", Value{} }));
	// An Object with only three properties equals one built from exactly those three, in the same
	// order.
	EXPECT_EQ(
			events->items[1],
			Value(ObjectValue{ "InputEventKey", { { "device", -1 }, { "physical_keycode", 87 }, { "unicode", 119 } } }));
}

// Keys with dots such as linux.x86_64 stay bare keys, and spaces around '=' are accepted.
TEST(ExtensionFile, ConfigurationAndLibraries) {
	const Document document = parse_ok(R"([configuration]

entry_symbol = "quillmoor_init_extension"
compatibility_minimum = "4.4"
reloadable = false

[libraries]

linux.x86_64 = "res://bin/libQuillmoorLibrary.so"
)");
	const Section *configuration = document.find_section("configuration");
	ASSERT_NE(configuration, nullptr);
	EXPECT_EQ(*configuration->get<std::string>("entry_symbol"), "quillmoor_init_extension");
	EXPECT_EQ(*configuration->get<std::string>("compatibility_minimum"), "4.4");
	EXPECT_EQ(*configuration->get<bool>("reloadable"), false);
	// get<T> matches the stored type exactly: a bool entry is not reported as an integer, so
	// asking for std::int64_t yields nullptr.
	EXPECT_EQ(configuration->get<std::int64_t>("reloadable"), nullptr);
	EXPECT_EQ(*document.find_section("libraries")->get<std::string>("linux.x86_64"),
			"res://bin/libQuillmoorLibrary.so");
}

constexpr std::string_view scene_file = R"([gd_scene load_steps=3 format=3 uid="uid://c8k2m4x7q1w"]

[ext_resource type="PackedScene" uid="uid://b3j5" path="res://autoload/player.tscn" id="1_abc"]
[ext_resource type="Script" path="res://main.gd" id="2_def"]

[sub_resource type="BoxShape3D" id="BoxShape3D_x1"]
size = Vector3(2, 1, 2)

[node name="Main" type="Node3D"]
script = ExtResource("2_def")

[node name="MultiplayerSyncTimer" type="Timer" parent="."]
wait_time = 0.05
autostart = true

[node name="Player" parent="." groups=["players"] instance=ExtResource("1_abc")]
position = Vector3(0, 1.5, -2)
follow = NodePath("../MultiplayerSyncTimer")
metadata/_edit_group_ = true

[node name="Shape" type="CollisionShape3D" parent="Player"]
shape = SubResource("BoxShape3D_x1")

[connection signal="timeout" from="MultiplayerSyncTimer" to="." method="_on_sync_timeout"]
)";

// Header attributes keep their written order and are typed values: load_steps and format read as
// integers, and uid reads as a string.
TEST(SceneFile, HeaderAttributesAreOrderedValues) {
	const Document document = parse_ok(scene_file);
	const Section &header = document.sections.front();
	EXPECT_EQ(header.tag, "gd_scene");
	ASSERT_EQ(header.attributes.size(), 3U);
	EXPECT_EQ(header.attributes[0], (Entry{ "load_steps", 3 }));
	EXPECT_EQ(header.attributes[1], (Entry{ "format", 3 }));
	EXPECT_EQ(header.attributes[2], (Entry{ "uid", "uid://c8k2m4x7q1w" }));
}

TEST(SceneFile, NodeTreeWithParentsInstancesAndProperties) {
	const Document document = parse_ok(scene_file);
	// sections_tagged keeps file order, so nodes[0] is Main, which has no parent attribute, and
	// nodes[3] is Shape, whose parent is Player.
	const auto nodes = document.sections_tagged("node");
	ASSERT_EQ(nodes.size(), 4U);
	EXPECT_EQ(nodes[0]->attribute("parent"), nullptr);
	EXPECT_EQ(*nodes[1]->attribute("parent"), Value("."));
	EXPECT_EQ(*nodes[3]->attribute("parent"), Value("Player"));

	// With an attribute name and value, find_section picks, among the sections tagged node, the
	// one whose name attribute equals "Player".
	const Section *player = document.find_section("node", "name", "Player");
	ASSERT_NE(player, nullptr);
	// A bracketed section's line is the line of its header, here 16.
	EXPECT_EQ(player->line, 16);
	// Header attribute values are parsed like entry values: ExtResource(...) becomes a
	// ConstructorValue, and groups becomes an array.
	EXPECT_EQ(*player->attribute("instance"), Value(ConstructorValue{ "ExtResource", { "1_abc" } }));
	EXPECT_EQ(*player->attribute("groups"), Value(ArrayValue{ { "players" } }));
	EXPECT_EQ(*player->entry("position"), Value(ConstructorValue{ "Vector3", { 0, 1.5, -2 } }));
	EXPECT_EQ(*player->entry("follow"), Value(NodePathValue{ "../MultiplayerSyncTimer" }));
	EXPECT_EQ(*player->get<bool>("metadata/_edit_group_"), true);

	// The ext_resource with id "1_abc" is the first of two, and its path reads back as a plain
	// string.
	const Section *resource = document.find_section("ext_resource", "id", "1_abc");
	ASSERT_NE(resource, nullptr);
	EXPECT_EQ(*resource->attribute("path"), Value("res://autoload/player.tscn"));

	const Section *connection = document.find_section("connection");
	ASSERT_NE(connection, nullptr);
	EXPECT_EQ(*connection->attribute("method"), Value("_on_sync_timeout"));
}

// Duplicate keys are not merged: both entries remain in order, and get returns the later one (2).
TEST(Sections, RepeatedKeyKeepsBothAndLookupSeesTheLast) {
	const Document document = parse_ok("[a]\nx=1\nx=2\n");
	EXPECT_EQ(document.sections[0].entries.size(), 2U);
	EXPECT_EQ(*document.sections[0].get<std::int64_t>("x"), 2);
}

// Covers CRLF line ends, comments after a header and after a value, an indented comment line, a
// quoted key containing a space, and a leading byte order mark. Only the tag and the single entry
// may remain.
TEST(Sections, CommentsCrLfQuotedKeysAndByteOrderMark) {
	const Document document =
			parse_ok("\xEF\xBB\xBF[a] ; trailing\r\n\r\n  ; indented comment\r\n\"odd key\" = 1 ; note\r\n");
	ASSERT_EQ(document.sections.size(), 1U);
	EXPECT_EQ(document.sections[0].tag, "a");
	EXPECT_EQ(document.sections[0].entries, (std::vector<Entry>{ { "odd key", 1 } }));
}

// Text with no header and no entry yields no sections at all, not an empty unnamed section.
TEST(Sections, EmptyAndCommentOnlyTextHasNoSections) {
	EXPECT_TRUE(parse_ok("").sections.empty());
	EXPECT_TRUE(parse_ok("; nothing\n\n").sections.empty());
}

// One literal and the model it must parse to; name labels the generated test.
struct ValueCase {
	std::string_view name;
	std::string_view text;
	Value expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const ValueCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class ValueParsing : public testing::TestWithParam<ValueCase> {};

// ASSERT_TRUE stops the test before value() is read on a failed parse, and it streams the error's
// description.
TEST_P(ValueParsing, GivesTheExpectedValue) {
	const auto result = parse_value(GetParam().text);
	ASSERT_TRUE(result.ok()) << result.error().describe();
	EXPECT_EQ(result.value(), GetParam().expected);
}

// Examples: "0x1F" must give 31 and "-0x10" must give -16. "1e+06" and "3." are reals even though
// one has no fraction and the other no digit after the point. Int64Min requires reading
// -9223372036854775808, whose magnitude is one past the int64 maximum. inf_neg is another spelling
// of negative infinity, and null and nil both give the empty Value. The final lambda names each
// generated test after the case's name.
INSTANTIATE_TEST_SUITE_P(
		Literals, ValueParsing,
		testing::Values(
				ValueCase{ "Null", "null", Value{} }, ValueCase{ "Nil", "nil", Value{} }, ValueCase{ "True", "true", true },
				ValueCase{ "False", "false", false }, ValueCase{ "Int", "42", 42 }, ValueCase{ "NegativeInt", "-7", -7 },
				ValueCase{ "PlusSignedInt", "+7", 7 },
				ValueCase{ "Int64Min", "-9223372036854775808", std::numeric_limits<std::int64_t>::min() },
				ValueCase{ "Hex", "0x1F", 31 }, ValueCase{ "NegativeHex", "-0x10", -16 }, ValueCase{ "Real", "1.0", 1.0 },
				ValueCase{ "RealWithExponent", "-2.5e-3", -2.5e-3 }, ValueCase{ "ExponentWithoutFraction", "1e+06", 1e6 },
				ValueCase{ "FractionWithoutDigits", "3.", 3.0 },
				ValueCase{ "Inf", "inf", std::numeric_limits<double>::infinity() },
				ValueCase{ "MinusInf", "-inf", -std::numeric_limits<double>::infinity() },
				ValueCase{ "InfNeg", "inf_neg", -std::numeric_limits<double>::infinity() },
				ValueCase{ "Escapes", R"("a\"b\\c\nd\te\r")", "a\"b\\c\nd\te\r" },
				ValueCase{ "UnicodeEscapes", R"("\u00e9\U01F600\ud83d\ude00")", "\u00e9\U0001F600\U0001F600" },
				ValueCase{ "RawLineBreakInString", "\"two\nlines\"", "two\nlines" },
				ValueCase{ "StringName", R"(&"name")", StringNameValue{ "name" } },
				ValueCase{ "NodePath", R"(NodePath("a/b:c"))", NodePathValue{ "a/b:c" } },
				ValueCase{ "EmptyArray", "[]", ArrayValue{} },
				ValueCase{ "NestedArrayWithTrailingComma", "[1, [2], ]", ArrayValue{ { 1, ArrayValue{ { 2 } } } } },
				ValueCase{ "EmptyDictionary", "{}", DictionaryValue{} },
				ValueCase{ "DictionaryOverLinesWithComment", "{\n1: \"a\", &\"k\": [] ; note\n}",
						DictionaryValue{ { { 1, "a" }, { StringNameValue{ "k" }, ArrayValue{} } } } },
				ValueCase{ "Color", "Color(1, 0, 0, 1)", ConstructorValue{ "Color", { 1, 0, 0, 1 } } },
				ValueCase{ "ConstructorWithSpacesAndLineBreak", "Vector2 ( 1.5 ,\n -2 )",
						ConstructorValue{ "Vector2", { 1.5, -2 } } },
				ValueCase{ "EmptyConstructor", "PackedByteArray()", ConstructorValue{ "PackedByteArray", {} } },
				ValueCase{ "Resource", R"(Resource("res://x"))", ConstructorValue{ "Resource", { "res://x" } } },
				ValueCase{ "TypedArray", "Array[int]([1, 2])", ConstructorValue{ "Array[int]", { ArrayValue{ { 1, 2 } } } } },
				ValueCase{ "ObjectWithoutProperties", "Object(InputEventAction)",
						ObjectValue{ "InputEventAction", {} } }),
		[](const testing::TestParamInfo<ValueCase> &param_info) { return std::string(param_info.param.name); });

// NaN is tested apart from the table because NaN compares unequal to itself, so EXPECT_EQ against
// an expected NaN would always fail.
TEST(SpecialReals, NanIsARealNumber) {
	const auto result = parse_value("nan");
	ASSERT_TRUE(result.ok());
	ASSERT_TRUE(result.value().is<double>());
	EXPECT_TRUE(std::isnan(*result.value().get_if<double>()));
}

// as_real widens an integer to double, but gives std::nullopt for a string even when the string
// holds digits.
TEST(ValueAccess, AsRealAcceptsIntegersAndReals) {
	EXPECT_EQ(Value(2).as_real(), 2.0);
	EXPECT_EQ(Value(2.5).as_real(), 2.5);
	EXPECT_EQ(Value("2").as_real(), std::nullopt);
}

} // namespace
} // namespace godot::standin::text
