#pragma once

#include <godot_standin/extension_loader.hpp>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace godot::standin::runner {

// The project's native extension, found through its single .gdextension file: opened, entered
// and initialized up through every level; deinitialized (in reverse) by unload() or at
// destruction.
class ProjectExtension {
public:
	// No .gdextension file: an empty extension (nothing to load), not an error.
	static std::optional<ProjectExtension> load(const std::filesystem::path &p_project_dir, std::string *r_error);

	bool is_loaded() const { return library != nullptr; }
	void unload();

private:
	std::unique_ptr<ExtensionLibrary> library;
};

} // namespace godot::standin::runner
