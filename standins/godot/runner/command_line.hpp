#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace godot::standin::runner {

struct RunnerOptions {
	std::filesystem::path project_dir = ".";
	// Iterations to run before quitting; 0 runs until the game quits.
	uint64_t quit_after = 0;
	bool headless = false; // accepted for the engine's sake: there is no display anyway
	bool show_help = false;
};

// The engine's own options, the ones this runner supports: --headless, --path DIR,
// --quit-after N, --quit, --help. Everything after "--" or "++" is left to the game.
// nullopt with r_error set for anything else.
std::optional<RunnerOptions> parse_command_line(std::span<const char *const> p_arguments, std::string *r_error);

std::string usage_text();

} // namespace godot::standin::runner
