// The engine's command line, for what the stand-in supports:
//   godot [--headless] [--path DIR] [--quit-after N]
#include "command_line.hpp"
#include "project_runner.hpp"

#include <cstdio>
#include <span>

int main(int argc, char **argv) {
	using namespace godot::standin::runner;
	std::string error;
	const std::optional<RunnerOptions> options =
			parse_command_line(std::span<const char *const>(argv + 1, static_cast<size_t>(argc - 1)), &error);
	if (!options) {
		std::fprintf(stderr, "ERROR: %s\n", error.c_str());
		return 1;
	}
	if (options->show_help) {
		std::fputs(usage_text().c_str(), stdout);
		return 0;
	}
	return ProjectRunner(*options).run();
}
