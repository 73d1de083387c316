#include <godot_standin/project.hpp>
#include <godot_standin/user_folder.hpp>

#include <cstdlib>
#include <mutex>
#include <string>

namespace godot::standin {

namespace {

constexpr std::string_view user_scheme = "user://";
constexpr std::string_view unnamed_project = "[unnamed project]";

struct ChosenFolder {
	std::mutex mutex;
	std::optional<std::filesystem::path> dir;
};

ChosenFolder &chosen_folder() {
	// Allocated and never deleted, so the mutex stays usable during static destruction.
	static ChosenFolder *folder = new ChosenFolder();
	return *folder;
}

std::filesystem::path data_home() {
	const char *xdg_data_home = std::getenv("XDG_DATA_HOME");
	// An unset or relative XDG_DATA_HOME is skipped. The next choice is HOME/.local/share, and "."
	// is used when HOME is unset or empty.
	if (xdg_data_home != nullptr && std::filesystem::path(xdg_data_home).is_absolute()) {
		return xdg_data_home;
	}
	const char *home = std::getenv("HOME");
	if (home != nullptr && *home != '\0') {
		return std::filesystem::path(home) / ".local" / "share";
	}
	return ".";
}

// The engine keeps folder names free of characters that some file systems refuse.
std::string safe_folder_name(std::string_view p_name) {
	std::string safe;
	for (const char c : p_name) {
		// Each refused character becomes '-', so "My:Game" gives "My-Game". Blanks are then
		// trimmed from both ends, and an empty or all-blank name becomes the unnamed project name.
		const bool refused = std::string_view(":*?\"<>|/\\").find(c) != std::string_view::npos;
		safe.push_back(refused ? '-' : c);
	}
	const size_t first = safe.find_first_not_of(" \t");
	if (first == std::string::npos) {
		return std::string(unnamed_project);
	}
	safe.erase(0, first);
	// This cannot be npos, because a non-blank character was found above.
	safe.erase(safe.find_last_not_of(" \t") + 1);
	return safe;
}

std::string current_project_name() {
	const std::optional<std::filesystem::path> project_dir = ProjectFolder::get_current();
	if (!project_dir) {
		// With no current project, or a config that fails to load, the name is empty, which
		// safe_folder_name turns into the unnamed project.
		return {};
	}
	const std::optional<ProjectConfig> config = ProjectConfig::load(*project_dir);
	return config ? config->name : std::string();
}

} // namespace

void UserFolder::set(const std::filesystem::path &p_dir) {
	ChosenFolder &folder = chosen_folder();
	const std::lock_guard lock(folder.mutex);
	// Stored absolute against the working directory as it is at the time of this call.
	folder.dir = std::filesystem::absolute(p_dir).lexically_normal();
}

void UserFolder::reset() {
	ChosenFolder &folder = chosen_folder();
	const std::lock_guard lock(folder.mutex);
	folder.dir.reset();
}

std::filesystem::path UserFolder::get() {
	{
		ChosenFolder &folder = chosen_folder();
		const std::lock_guard lock(folder.mutex);
		if (folder.dir) {
			return *folder.dir;
		}
	}
	// Worked out after the lock is released, since it loads the project config.
	return default_for_project(current_project_name());
}

std::filesystem::path UserFolder::default_for_project(std::string_view p_project_name) {
	return data_home() / "godot" / "app_userdata" / safe_folder_name(p_project_name);
}

std::optional<std::filesystem::path> UserFolder::to_file_path(std::string_view p_path) {
	if (!p_path.starts_with(user_scheme)) {
		return std::nullopt;
	}
	// The rest of the path is appended as it stands, so ".." segments are kept.
	return get() / std::filesystem::path(p_path.substr(user_scheme.size()));
}

} // namespace godot::standin
