#include <godot_standin/project.hpp>

#include <algorithm>
#include <mutex>

namespace godot::standin {

namespace {

constexpr std::string_view resource_scheme = "res://";

struct CurrentFolder {
	std::mutex mutex;
	std::optional<std::filesystem::path> dir;
};

CurrentFolder &current_folder() {
	// Allocated once and never deleted, so the folder state still exists for calls made during
	// static destruction.
	static CurrentFolder *folder = new CurrentFolder();
	return *folder;
}

} // namespace

void ProjectFolder::set_current(const std::filesystem::path &p_dir) {
	CurrentFolder &folder = current_folder();
	const std::lock_guard lock(folder.mutex);
	// Stored absolute and normalized, so later joins do not depend on the working directory at the
	// time of use.
	folder.dir = std::filesystem::absolute(p_dir).lexically_normal();
}

void ProjectFolder::clear() {
	CurrentFolder &folder = current_folder();
	const std::lock_guard lock(folder.mutex);
	folder.dir.reset();
}

std::optional<std::filesystem::path> ProjectFolder::get_current() {
	CurrentFolder &folder = current_folder();
	const std::lock_guard lock(folder.mutex);
	return folder.dir;
}

std::optional<std::filesystem::path> ProjectFolder::to_file_path(std::string_view p_path) {
	if (p_path.starts_with(resource_scheme)) {
		const std::optional<std::filesystem::path> dir = get_current();
		if (!dir) {
			return std::nullopt;
		}
		return *dir / std::filesystem::path(p_path.substr(resource_scheme.size()));
	}
	if (p_path.find("://") != std::string_view::npos) {
		return std::nullopt;
	}
	const std::filesystem::path path(p_path);
	if (path.is_absolute()) {
		return path;
	}
	return to_file_path(localize(p_path));
}

std::string ProjectFolder::localize(std::string_view p_path) {
	if (p_path.find("://") != std::string_view::npos || std::filesystem::path(p_path).is_absolute()) {
		return std::string(p_path);
	}
	return std::string(resource_scheme) + std::string(p_path);
}

// A directory that cannot be read gives an empty list; the sort makes the order of the result
// independent of the directory iteration.
std::vector<std::filesystem::path> find_extension_configs(const std::filesystem::path &p_project_dir) {
	std::vector<std::filesystem::path> found;
	std::error_code error;
	for (const auto &entry : std::filesystem::directory_iterator(p_project_dir, error)) {
		if (entry.is_regular_file(error) && entry.path().extension() == ".gdextension") {
			found.push_back(entry.path());
		}
	}
	std::sort(found.begin(), found.end());
	return found;
}

} // namespace godot::standin
