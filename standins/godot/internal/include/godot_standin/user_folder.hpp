#pragma once

// The folder "user://" stands for. By default it is the engine's choice for a project without a
// custom user folder: $XDG_DATA_HOME (when absolute) or ~/.local/share, then
// "godot/app_userdata/<project name>", the name taken from the current project folder's
// project.godot ("[unnamed project]" without one). Tests point it at a folder of their own.

#include <filesystem>
#include <optional>
#include <string_view>

namespace godot::standin {

// Safe from any thread.
class UserFolder {
public:
	// Replaces the engine's choice until reset(); need not exist yet.
	static void set(const std::filesystem::path &p_dir);
	static void reset();
	static std::filesystem::path get();

	// The engine's choice for a project of that name, whatever set() said.
	static std::filesystem::path default_for_project(std::string_view p_project_name);

	// "user://a/b.cfg" -> <user folder>/a/b.cfg; nullopt for any other path.
	static std::optional<std::filesystem::path> to_file_path(std::string_view p_path);
};

} // namespace godot::standin
