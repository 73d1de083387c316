/*
 * Finds the project's single .gdextension config, checks its engine compatibility, opens the
 * library it names, runs its entry function and initializes it through the editor level. The first
 * failure leaves its message in r_error and gives nullopt. unload undoes the initialization and
 * releases the library.
 */
#include "project_extension.hpp"

#include <godot_standin/project.hpp>

namespace godot::standin::runner {

std::optional<ProjectExtension> ProjectExtension::load(const std::filesystem::path &p_project_dir, std::string *r_error) {
	const std::vector<std::filesystem::path> configs = find_extension_configs(p_project_dir);
	ProjectExtension extension;
	// No config leaves library null, so is_loaded() is false and unload() does nothing.
	if (configs.empty()) {
		return extension;
	}
	if (configs.size() > 1) {
		*r_error = "More than one .gdextension file in " + p_project_dir.string() + "; this engine loads exactly one.";
		return std::nullopt;
	}
	const std::filesystem::path &config_file = configs.front();
	const std::optional<ExtensionConfig> config = ExtensionConfig::load(config_file, r_error);
	if (!config) {
		return std::nullopt;
	}
	if (!config->is_compatible_with_engine()) {
		*r_error = "GDExtension only compatible with Godot version " + config->compatibility_minimum +
				" or later: " + config_file.string();
		return std::nullopt;
	}
	const std::filesystem::path library_file = config->resolve_library(p_project_dir, config_file);
	extension.library = ExtensionLibrary::open(library_file.string(), config->entry_symbol, r_error);
	if (extension.library == nullptr) {
		return std::nullopt;
	}
	if (!extension.library->load()) {
		*r_error = "GDExtension initialization function '" + config->entry_symbol + "' returned an error: " +
				library_file.string();
		return std::nullopt;
	}
	// Reached only after the entry function succeeded; every earlier failure returns before any
	// level is initialized.
	extension.library->initialize_up_to(GDEXTENSION_INITIALIZATION_EDITOR);
	return extension;
}

void ProjectExtension::unload() {
	if (library != nullptr) {
		// Deinitialization runs while the ExtensionLibrary still exists, and the reset leaves
		// library null so a second unload() does nothing.
		library->deinitialize_all();
		library.reset();
	}
}

} // namespace godot::standin::runner
