#pragma once

// The stand-in's reading of a project folder: "res://" paths, project.godot and the
// extension's .gdextension file, in the engine's own text format (the subset used here).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace godot::standin {

// The folder "res://" stands for. Unset, "res://" paths name no file. Safe from any thread.
class ProjectFolder {
public:
	static void set_current(const std::filesystem::path &p_dir);
	static void clear();
	static std::optional<std::filesystem::path> get_current();
	// "res://a/b.tscn" -> <project dir>/a/b.tscn; an absolute file path stays as it is; nullopt
	// for "res://" without a project folder and for other schemes ("user://" belongs elsewhere).
	static std::optional<std::filesystem::path> to_file_path(std::string_view p_path);
	// The loader's key for a path: relative paths are taken as "res://" paths.
	static std::string localize(std::string_view p_path);
};

struct AutoloadEntry {
	std::string name; // the node's name under /root
	std::string path; // "res://..."
};

struct InputActionEntry {
	std::string name;
	double deadzone = 0.5;
	std::string events_text; // the "events" array as written in the engine's notation
};

// project.godot: [application] config/name and run/main_scene, [autoload] singletons in file
// order (entries without the leading '*' are not singletons and are left out), [input] actions,
// [display] window/size/viewport_width and viewport_height (the engine's defaults otherwise),
// [physics] common/physics_ticks_per_second and 3d/default_gravity when set.
struct ProjectConfig {
	std::string name;
	std::string main_scene;
	std::vector<AutoloadEntry> autoloads;
	std::vector<InputActionEntry> input_actions;
	int64_t viewport_width = 1152;
	int64_t viewport_height = 648;
	std::optional<int32_t> physics_ticks_per_second;
	std::optional<double> default_gravity;

	static std::optional<ProjectConfig> parse(std::string_view p_text, std::string *r_error = nullptr);
	static std::optional<ProjectConfig> load(const std::filesystem::path &p_project_dir, std::string *r_error = nullptr);
};

// A .gdextension file: [configuration] entry_symbol and compatibility_minimum, [libraries]
// linux.x86_64.
struct ExtensionConfig {
	std::string entry_symbol;
	std::string compatibility_minimum; // "4.4"
	std::string library; // as written: "res://bin/lib.so", or relative to the file's folder

	static std::optional<ExtensionConfig> parse(std::string_view p_text, std::string *r_error = nullptr);
	static std::optional<ExtensionConfig> load(const std::filesystem::path &p_file, std::string *r_error = nullptr);

	// The library file, with "res://" taken against the project folder and a relative path
	// against the folder of the .gdextension file.
	std::filesystem::path resolve_library(const std::filesystem::path &p_project_dir,
			const std::filesystem::path &p_extension_file) const;
	// True when this engine (4.4) is at least compatibility_minimum.
	bool is_compatible_with_engine() const;
};

// The *.gdextension files directly inside the project folder, sorted by name.
std::vector<std::filesystem::path> find_extension_configs(const std::filesystem::path &p_project_dir);

} // namespace godot::standin
