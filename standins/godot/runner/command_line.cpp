/*
 * Turns the engine-style argument list into RunnerOptions, reading left to right and stopping at
 * "--" or "++". The first unknown option or bad value ends parsing with nullopt and a message in
 * r_error, so r_error must point to a string. usage_text describes the same options for --help.
 */
#include "command_line.hpp"

#include <charconv>
#include <string_view>

namespace godot::standin::runner {

namespace {

// Accepts only a whole decimal count: from_chars must succeed and consume every character, so "12"
// gives 12 while "12x", "", "-3" or a number past the uint64_t range give nullopt.
std::optional<uint64_t> parse_count(std::string_view p_text) {
	uint64_t value = 0;
	const auto [end, error] = std::from_chars(p_text.data(), p_text.data() + p_text.size(), value);
	if (error != std::errc() || end != p_text.data() + p_text.size()) {
		return std::nullopt;
	}
	return value;
}

} // namespace

std::optional<RunnerOptions> parse_command_line(std::span<const char *const> p_arguments, std::string *r_error) {
	RunnerOptions options;
	for (size_t i = 0; i < p_arguments.size(); ++i) {
		const std::string_view argument(p_arguments[i]);
		// Tells the options that take a value whether one follows; a trailing "--path" with
		// nothing after it fails instead of reading past the end.
		const bool has_value = i + 1 < p_arguments.size();
		if (argument == "--" || argument == "++") {
			break; // user arguments follow
		}
		if (argument == "--headless") {
			options.headless = true;
		} else if (argument == "--help" || argument == "-h") {
			options.show_help = true;
		} else if (argument == "--quit") {
			// Same as --quit-after 1; when both appear, whichever comes last wins.
			options.quit_after = 1;
		} else if (argument == "--path") {
			if (!has_value) {
				*r_error = "Missing <directory> argument for --path, aborting.";
				return std::nullopt;
			}
			options.project_dir = p_arguments[++i];
		} else if (argument == "--quit-after") {
			// A missing count and an unparsable count share one error message.
			const std::optional<uint64_t> count = has_value ? parse_count(p_arguments[i + 1]) : std::nullopt;
			if (!count) {
				*r_error = "Missing or invalid <int> argument for --quit-after, aborting.";
				return std::nullopt;
			}
			options.quit_after = *count;
			// Skips the count that was just consumed so it isn't read as an option.
			++i;
		} else {
			*r_error = "Invalid command line argument: " + std::string(argument) + ". Use --help for the supported options.";
			return std::nullopt;
		}
	}
	return options;
}

std::string usage_text() {
	return "Usage: godot [options]\n"
		   "  --headless        Run without a display (always the case here).\n"
		   "  --path <dir>      Path to the project folder (containing project.godot).\n"
		   "  --quit-after <n>  Quit after <n> iterations (0 runs until the game quits).\n"
		   "  --quit            Quit after the first iteration.\n"
		   "  -h, --help        Show this help.\n";
}

} // namespace godot::standin::runner
