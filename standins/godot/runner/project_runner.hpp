#pragma once

#include "command_line.hpp"

#include <godot_standin/project.hpp>

#include <vector>

namespace godot {
class Node;
}

namespace godot::standin::runner {

class ProjectExtension;

// Runs a project folder the way the engine's command line does: project.godot, the extension,
// the autoloads and the main scene, the main loop, then everything torn down in reverse.
// Returns the process exit code.
class ProjectRunner {
public:
	explicit ProjectRunner(RunnerOptions p_options) :
			options(std::move(p_options)) {}

	int run();

private:
	int run_loaded_project(const ProjectConfig &p_config);
	std::vector<Node *> create_autoloads(const ProjectConfig &p_config);
	int run_main_loop();

	RunnerOptions options;
};

} // namespace godot::standin::runner
