/*
 * Tests the readers for project.godot and .gdextension files and the mapping of resource paths
 * onto the project folder, using inline texts, temporary folders and the real game project. parse
 * takes text and load reads from disk; both return an empty optional on failure and can fill an
 * error string. ProjectFolder holds one current folder shared across tests, so each test here that
 * sets it clears it again before it ends.
 */
#include "temp_project.hpp"

#include <godot_standin/project.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using godot::standin::AutoloadEntry;
using godot::standin::ExtensionConfig;
using godot::standin::ProjectConfig;
using godot::standin::ProjectFolder;

namespace {

// Flattens each autoload to "name=path" so the whole list can be compared in one expectation.
std::vector<std::string> autoload_texts(const ProjectConfig &p_config) {
	std::vector<std::string> texts;
	for (const AutoloadEntry &autoload : p_config.autoloads) {
		texts.push_back(autoload.name + "=" + autoload.path);
	}
	return texts;
}

TEST(ProjectFile, ReadsMainSceneAutoloadsInOrderAndInputActions) {
	const std::optional<ProjectConfig> config = ProjectConfig::parse(R"(; Engine configuration file.
config_version=5

[application]

config/name="Quillmoor"
run/main_scene="res://screens/home.tscn"

[autoload]

SyncManager="*res://autoload/sync_manager.tscn"
NotASingleton="res://autoload/helper.gd"
SignalCarrier="*res://autoload/signal_carrier.tscn"
Settings="*res://autoload/settings.tscn"

[input]

ui_cancel={
"deadzone": 0.2,
"events": [Object(InputEventKey,"resource_local_to_scene":false,"physical_keycode":4194305,"echo":false,"script":null)
]
}
voice_chat={
"deadzone": 0.5,
"events": []
}
)");
	ASSERT_TRUE(config.has_value());
	EXPECT_EQ(config->name, "Quillmoor");
	EXPECT_EQ(config->main_scene, "res://screens/home.tscn");
	// NotASingleton, written without a leading *, is absent; the other three keep file order and
	// their paths lose the *.
	EXPECT_EQ(autoload_texts(*config), (std::vector<std::string>{ "SyncManager=res://autoload/sync_manager.tscn", "SignalCarrier=res://autoload/signal_carrier.tscn", "Settings=res://autoload/settings.tscn" }));
	ASSERT_EQ(config->input_actions.size(), 2U);
	EXPECT_EQ(config->input_actions[0].name, "ui_cancel");
	EXPECT_DOUBLE_EQ(config->input_actions[0].deadzone, 0.2);
	// Events are kept as raw text, so the test searches it rather than reading fields.
	EXPECT_NE(config->input_actions[0].events_text.find("InputEventKey"), std::string::npos);
	EXPECT_NE(config->input_actions[0].events_text.find("4194305"), std::string::npos);
	EXPECT_EQ(config->input_actions[1].name, "voice_chat");
}

TEST(ProjectFile, ReadsThePhysicsTickRateAndGravityOnlyWhenSet) {
	const std::optional<ProjectConfig> set = ProjectConfig::parse(R"(config_version=5

[physics]

common/physics_ticks_per_second=120
3d/default_gravity=4.9
)");
	ASSERT_TRUE(set.has_value());
	EXPECT_EQ(set->physics_ticks_per_second, 120);
	EXPECT_EQ(set->default_gravity, 4.9);

	// With neither key present both fields stay empty rather than taking default values.
	const std::optional<ProjectConfig> unset = ProjectConfig::parse("config_version=5\n\n[physics]\n\ncommon/enable_object_picking=false\n");
	ASSERT_TRUE(unset.has_value());
	EXPECT_FALSE(unset->physics_ticks_per_second.has_value());
	EXPECT_FALSE(unset->default_gravity.has_value());
}

TEST(ProjectFile, MissingOrMalformedFileIsAnError) {
	const resources_test::TempProject project;
	std::string error;
	// The empty temporary folder has no project.godot, and the error names that file.
	EXPECT_FALSE(ProjectConfig::load(project.path(), &error).has_value());
	EXPECT_NE(error.find("project.godot"), std::string::npos);

	// An unterminated quoted value makes the file unreadable as a whole.
	project.write("project.godot", "[application]\nconfig/name=\"unterminated\n");
	error.clear();
	EXPECT_FALSE(ProjectConfig::load(project.path(), &error).has_value());
	EXPECT_NE(error.find("project.godot"), std::string::npos) << error;
}

TEST(ExtensionFile, ReadsEntrySymbolAndResolvesTheLibrary) {
	const std::optional<ExtensionConfig> config = ExtensionConfig::parse(R"([configuration]

entry_symbol = "quillmoor_init_extension"
compatibility_minimum = "4.4"

[libraries]

linux.x86_64 = "res://bin/libQuillmoorLibrary.so"
windows.x86_64 = "res://bin/QuillmoorLibrary.dll"
)");
	ASSERT_TRUE(config.has_value());
	EXPECT_EQ(config->entry_symbol, "quillmoor_init_extension");
	EXPECT_TRUE(config->is_compatible_with_engine());
	EXPECT_EQ(config->resolve_library("/games/quill", "/games/quill/sub/q.gdextension"),
			std::filesystem::path("/games/quill/bin/libQuillmoorLibrary.so"));

	ExtensionConfig relative = *config;
	// A plain relative path resolves against the extension file's own folder: /games/quill/sub
	// plus lib/libQ.so.
	relative.library = "lib/libQ.so";
	EXPECT_EQ(relative.resolve_library("/games/quill", "/games/quill/sub/q.gdextension"),
			std::filesystem::path("/games/quill/sub/lib/libQ.so"));
}

TEST(ExtensionFile, CompatibilityMinimumAgainstThisEngine) {
	// Minimums up to 4.4, in two or three parts, are accepted; a single number or non-numeric text
	// is rejected.
	const struct {
		const char *minimum;
		bool compatible;
	} cases[] = {
		{ "4.1", true },
		{ "4.4", true },
		{ "4.4.0", true },
		{ "4.4.1", false },
		{ "4.5", false },
		{ "5.0", false },
		{ "4", false },
		{ "four", false },
	};
	for (const auto &[minimum, compatible] : cases) {
		ExtensionConfig config;
		config.compatibility_minimum = minimum;
		EXPECT_EQ(config.is_compatible_with_engine(), compatible) << minimum;
	}
}

TEST(ExtensionFile, RequiredKeysMissing) {
	const struct {
		const char *text;
		const char *error_mention;
	} cases[] = {
		{ "[configuration]\ncompatibility_minimum=\"4.4\"\n[libraries]\nlinux.x86_64=\"a.so\"\n", "entry_symbol" },
		{ "[configuration]\nentry_symbol=\"e\"\n[libraries]\nlinux.x86_64=\"a.so\"\n", "compatibility_minimum" },
		{ "[configuration]\nentry_symbol=\"e\"\ncompatibility_minimum=\"4.4\"\n[libraries]\nwindows.x86_64=\"a.dll\"\n",
				"linux.x86_64" },
	};
	for (const auto &[text, error_mention] : cases) {
		std::string error;
		EXPECT_FALSE(ExtensionConfig::parse(text, &error).has_value()) << text;
		EXPECT_NE(error.find(error_mention), std::string::npos) << error;
	}
}

TEST(ResourcePaths, ResPathsMapIntoTheProjectFolder) {
	ProjectFolder::clear();
	// With no current folder, no path maps to a file.
	EXPECT_FALSE(ProjectFolder::to_file_path("res://a.tscn").has_value());
	ProjectFolder::set_current("/games/quill");
	EXPECT_EQ(ProjectFolder::to_file_path("res://autoload/a.tscn"), std::filesystem::path("/games/quill/autoload/a.tscn"));
	EXPECT_EQ(ProjectFolder::to_file_path("autoload/a.tscn"), std::filesystem::path("/games/quill/autoload/a.tscn"));
	EXPECT_EQ(ProjectFolder::to_file_path("/tmp/x.tscn"), std::filesystem::path("/tmp/x.tscn"));
	EXPECT_FALSE(ProjectFolder::to_file_path("user://settings.cfg").has_value());
	ProjectFolder::clear();
}

// The game project the runner starts: every path it names must resolve to a file.
TEST(GameProject, NamesOnlyFilesThatExist) {
	const std::filesystem::path project_dir = QUILLMOOR_GAME_PROJECT_DIR;
	std::string error;
	const std::optional<ProjectConfig> config = ProjectConfig::load(project_dir, &error);
	ASSERT_TRUE(config.has_value()) << error;
	ProjectFolder::set_current(project_dir);
	// The optional is dereferenced directly, which relies on the folder set on the line above.
	EXPECT_TRUE(std::filesystem::is_regular_file(*ProjectFolder::to_file_path(config->main_scene))) << config->main_scene;
	for (const AutoloadEntry &autoload : config->autoloads) {
		EXPECT_TRUE(std::filesystem::is_regular_file(*ProjectFolder::to_file_path(autoload.path))) << autoload.path;
	}
	ProjectFolder::clear();

	const std::vector<std::filesystem::path> extension_files = godot::standin::find_extension_configs(project_dir);
	// The project must hold exactly one extension config, found by searching the project folder.
	ASSERT_EQ(extension_files.size(), 1U);
	const std::optional<ExtensionConfig> extension = ExtensionConfig::load(extension_files.front(), &error);
	ASSERT_TRUE(extension.has_value()) << error;
	EXPECT_TRUE(extension->is_compatible_with_engine());
	EXPECT_EQ(extension->resolve_library(project_dir, extension_files.front()),
			project_dir / "bin" / "libQuillmoorLibrary.so");
}

} // namespace
