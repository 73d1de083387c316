#include "temp_user_folder.hpp"

#include <godot_cpp/classes/config_file.hpp>
#include <godot_cpp/classes/file_access.hpp>
#include <godot_standin/error_output.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace godot;
using os_test::TempUserFolder;

namespace {

// Converts each item to a std::string, so gtest can compare the lists and print them readably.
std::vector<std::string> utf8_items(const PackedStringArray &p_items) {
	std::vector<std::string> items;
	for (const String &item : p_items) {
		items.emplace_back(item.utf8().get_data());
	}
	return items;
}

class ConfigFileTest : public ::testing::Test {
protected:
	void SetUp() override {
		config.instantiate();
		// Messages still reach engine_messages; only their printing to stderr stops for the test.
		standin::set_engine_messages_to_stderr(false);
	}
	void TearDown() override { standin::set_engine_messages_to_stderr(true); }

	TempUserFolder user_folder;
	standin::EngineMessageCapture engine_messages;
	Ref<ConfigFile> config;
};

TEST_F(ConfigFileTest, SavesTheEngineTextFormat) {
	config->set_value("voice_chat", "enabled", true);
	config->set_value("voice_chat", "preferred_capture_device_index", 0);
	config->set_value("voice_chat", "preferred_capture_device", "Mic");
	config->set_value("voice_chat", "microphone_boost", 2.5);
	config->set_value("other", "volume", 1.0);

	ASSERT_EQ(config->save("user://settings.cfg"), OK);
	// Each section gets a header, a blank line and its key=value lines, with a blank line between
	// sections. Strings are quoted. The real 1.0 keeps its decimal point while the int 0 has none.
	EXPECT_EQ(user_folder.read("settings.cfg"),
			"[voice_chat]\n\nenabled=true\npreferred_capture_device_index=0\npreferred_capture_device=\"Mic\"\n"
			"microphone_boost=2.5\n\n[other]\n\nvolume=1.0\n");
	EXPECT_TRUE(FileAccess::file_exists("user://settings.cfg"));
}

TEST_F(ConfigFileTest, LoadAcceptsCommentsBlankLinesAndKeysBeforeTheFirstSection) {
	// Lines starting with ";" and text after a value's ";" are comments. top comes before any
	// header, so it lands in the section named "", which is listed first. The unquoted 2 loads as
	// an INT, not a real.
	user_folder.write("settings.cfg", "; written by hand\ntop=\"first\"\n\n[voice_chat]\n\n; a comment\n"
									  "enabled=true ; trailing\n\n\nmicrophone_boost=2\n");

	ASSERT_EQ(config->load("user://settings.cfg"), OK);
	EXPECT_EQ(utf8_items(config->get_sections()), (std::vector<std::string>{ "", "voice_chat" }));
	EXPECT_EQ(utf8_items(config->get_section_keys("voice_chat")),
			(std::vector<std::string>{ "enabled", "microphone_boost" }));
	EXPECT_EQ(config->get_value("", "top"), Variant("first"));
	EXPECT_EQ(config->get_value("voice_chat", "enabled"), Variant(true));
	EXPECT_EQ(config->get_value("voice_chat", "microphone_boost").get_type(), Variant::INT);
}

TEST_F(ConfigFileTest, ValuesRoundTripWithTheirTypes) {
	Array nested;
	nested.push_back(1);
	nested.push_back("two");
	Dictionary table;
	table["b"] = Vector2(1, 2);
	table[3] = nested;
	// The values include an integer beyond 32 bits, a string with quotes, a backslash, a newline
	// and non-ASCII text, nested containers, and a dictionary with both a string key and an
	// integer key. Each value must come back with both its type and its value unchanged.
	const std::vector<std::pair<const char *, Variant>> values{
		{ "flag", false },
		{ "negative", int64_t(-9'000'000'000) },
		{ "whole_real", 1.0 },
		{ "fraction", 0.1 },
		{ "text", String::utf8("Mikrofon \"USB\" \\ Ü — 🎙\nline two") },
		{ "name", StringName("voice") },
		{ "path", NodePath("../Settings") },
		{ "position", Vector2(1, 2.5f) },
		{ "colour", Color(1, 0.5f, 0, 1) },
		{ "devices", PackedStringArray({ "a", "b" }) },
		{ "list", nested },
		{ "cell", Vector3i(-1, 2, 3) },
		{ "place", Transform3D(Basis(Vector3(0, 1, 0), 0.5f), Vector3(1, 2.5f, -3)) },
		{ "turn", Quaternion(Vector3(1, 0, 0), 0.25f) },
		{ "box", AABB(Vector3(-1, 0, 1), Vector3(2, 0.1f, 3)) },
		{ "ids", PackedInt32Array({ 3, -7 }) },
		{ "weights", PackedFloat32Array({ 0.1f, 2 }) },
		{ "route", PackedVector3Array({ Vector3(0, 1, 2), Vector3(0.5f, 0, 0) }) },
		{ "table", table },
	};
	for (const auto &[key, value] : values) {
		config->set_value("values", key, value);
	}
	ASSERT_EQ(config->save("user://round_trip.cfg"), OK);

	Ref<ConfigFile> reloaded;
	reloaded.instantiate();
	ASSERT_EQ(reloaded->load("user://round_trip.cfg"), OK) << user_folder.read("round_trip.cfg");
	for (const auto &[key, value] : values) {
		const Variant read_back = reloaded->get_value("values", key);
		EXPECT_EQ(read_back.get_type(), value.get_type()) << key;
		EXPECT_EQ(read_back, value) << key;
	}
	// Encoding the reloaded file must give the same text as encoding the original, so nothing is
	// reordered or reformatted.
	EXPECT_EQ(reloaded->encode_to_text(), config->encode_to_text());
}

TEST_F(ConfigFileTest, SectionsAndKeysKeepTheOrderOfTheirFirstSetting) {
	config->set_value("b", "z", 1);
	config->set_value("a", "y", 2);
	config->set_value("b", "x", 3);
	config->set_value("b", "z", 4); // already there: keeps its place
	config->set_value("", "top", 5); // keys outside a section precede every header

	EXPECT_EQ(utf8_items(config->get_sections()), (std::vector<std::string>{ "", "b", "a" }));
	EXPECT_EQ(utf8_items(config->get_section_keys("b")), (std::vector<std::string>{ "z", "x" }));
	// The "" section's keys come first with no header, then b and a in first-set order. z keeps
	// its first place but holds its latest value, 4.
	EXPECT_EQ(config->encode_to_text(), "top=5\n\n[b]\n\nz=4\nx=3\n\n[a]\n\ny=2\n");
}

TEST_F(ConfigFileTest, NilErasesTheKeyAndTheSectionWithItsLastKey) {
	config->set_value("s", "a", 1);
	config->set_value("s", "b", 2);

	// Setting Nil erases the key. Reading it with a default returns the default without an error.
	config->set_value("s", "a", Variant());
	EXPECT_FALSE(config->has_section_key("s", "a"));
	EXPECT_EQ(config->get_value("s", "a", 7), Variant(7));
	EXPECT_TRUE(config->has_section("s"));

	// Erasing b, the last key of s, removes the section itself, still with no error.
	config->erase_section_key("s", "b");
	EXPECT_FALSE(config->has_section("s"));
	EXPECT_EQ(engine_messages.error_count(), 0U);

	// Reading a missing key without a default returns Nil and reports exactly one error about the
	// missing default.
	EXPECT_EQ(config->get_value("s", "b"), Variant());
	ASSERT_EQ(engine_messages.error_count(), 1U);
	EXPECT_NE(engine_messages.error_texts()[0].find("no default was given"), std::string::npos);
}

TEST_F(ConfigFileTest, LoadReplacesEverythingInMemory) {
	config->set_value("stale", "key", 1);
	config->set_value("voice_chat", "microphone_boost", 3.0);
	user_folder.write("settings.cfg", "[voice_chat]\n\nenabled=true\n");

	// stale and the older microphone_boost are gone. Load does not merge into what was in memory.
	ASSERT_EQ(config->load("user://settings.cfg"), OK);
	EXPECT_EQ(utf8_items(config->get_sections()), (std::vector<std::string>{ "voice_chat" }));
	EXPECT_EQ(utf8_items(config->get_section_keys("voice_chat")), (std::vector<std::string>{ "enabled" }));

	config->clear();
	EXPECT_TRUE(config->get_sections().is_empty());
}

TEST_F(ConfigFileTest, MissingFileFailsWithoutTouchingTheValues) {
	config->set_value("kept", "key", 1);
	// A missing file returns the error code alone. The values in memory stay and no engine message
	// is printed.
	EXPECT_EQ(config->load("user://settings.cfg"), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(config->has_section_key("kept", "key"));
	EXPECT_EQ(engine_messages.error_count(), 0U);
}

TEST_F(ConfigFileTest, SyntaxErrorIsReportedWithItsLineAndChangesNothing) {
	config->set_value("kept", "key", 1);
	user_folder.write("settings.cfg", "[voice_chat]\n\nenabled=true\nname=\"unterminated\n");

	EXPECT_EQ(config->load("user://settings.cfg"), ERR_PARSE_ERROR);
	EXPECT_EQ(utf8_items(config->get_sections()), (std::vector<std::string>{ "kept" }));
	ASSERT_EQ(engine_messages.error_count(), 1U);
	EXPECT_EQ(engine_messages.error_texts()[0].rfind("ConfigFile parse error at user://settings.cfg:4: ", 0), 0U)
			<< engine_messages.error_texts()[0];
}

struct RefusedValueCase {
	const char *name;
	const char *value;
};

void PrintTo(const RefusedValueCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class ConfigFileRefusedValue : public ConfigFileTest, public ::testing::WithParamInterface<RefusedValueCase> {};

// Settings hold no resources and no colours without alpha, unlike scenes; the error names the
// whole value of the key, even when one array item is what fails.
TEST_P(ConfigFileRefusedValue, ParseFailsNamingTheValueAndChangesNothing) {
	config->set_value("kept", "key", 1);

	EXPECT_EQ(config->parse(String("[s]\n\nkey=") + GetParam().value + "\n"), ERR_PARSE_ERROR);
	EXPECT_EQ(utf8_items(config->get_sections()), (std::vector<std::string>{ "kept" }));
	EXPECT_EQ(engine_messages.error_texts(),
			std::vector<std::string>{ std::string("ConfigFile parse error at <string>:3: unsupported value ") +
					GetParam().value + "." });
}

// Worked case, "RefusedArrayItem": only the inner Vector2(1) has too few arguments, yet the
// message quotes the whole array.
INSTANTIATE_TEST_SUITE_P(Values, ConfigFileRefusedValue,
		::testing::Values(RefusedValueCase{ "ExternalResource", "ExtResource(\"1_thing\")" },
				RefusedValueCase{ "ColorWithoutAlpha", "Color(1, 0.5, 0)" },
				RefusedValueCase{ "WrongArgumentCount", "Vector2(1)" },
				RefusedValueCase{ "UnknownConstructor", "Transform2D(1, 0, 0, 1, 0, 0)" },
				RefusedValueCase{ "NonStringInPackedStrings", "PackedStringArray(\"a\", 1)" },
				RefusedValueCase{ "RefusedArrayItem", "[1, [\"two\", Vector2(1)]]" },
				RefusedValueCase{ "RefusedDictionaryValue", "{\n\"a\": ExtResource(\"1_thing\")\n}" },
				RefusedValueCase{ "IntegerVectorWithReals", "Vector3i(1, 2.5, 3)" },
				RefusedValueCase{ "PackedVectorsCutShort", "PackedVector2Array(1, 2, 3)" }),
		[](const ::testing::TestParamInfo<RefusedValueCase> &p_info) { return std::string(p_info.param.name); });

struct UnwritableCase {
	const char *name;
	const char *path;
	Error expected;
};

void PrintTo(const UnwritableCase &p_case, std::ostream *p_out) {
	*p_out << p_case.name;
}

class ConfigFileUnwritable : public ConfigFileTest, public ::testing::WithParamInterface<UnwritableCase> {};

// Root ignores permission bits, so the folders here cannot be written for other reasons.
TEST_P(ConfigFileUnwritable, SaveReportsTheOpenError) {
	// plain_file is a regular file, so no path beneath it can be opened as a folder.
	user_folder.write("plain_file", "not a folder");
	config->set_value("s", "k", 1);
	EXPECT_EQ(config->save(GetParam().path), GetParam().expected);
}

// A path under a file or a path that is a folder gives ERR_FILE_CANT_OPEN. A path in a folder that
// does not exist gives ERR_FILE_NOT_FOUND.
INSTANTIATE_TEST_SUITE_P(Locations, ConfigFileUnwritable,
		::testing::Values(UnwritableCase{ "UnderAFile", "user://plain_file/settings.cfg", ERR_FILE_CANT_OPEN },
				UnwritableCase{ "IsAFolder", "user://", ERR_FILE_CANT_OPEN },
				UnwritableCase{ "MissingFolder", "user://missing/settings.cfg", ERR_FILE_NOT_FOUND }),
		[](const ::testing::TestParamInfo<UnwritableCase> &p_info) { return std::string(p_info.param.name); });

} // namespace
