/*
 * Runs a project from its folder. run() reads project.godot, makes the folder current, starts the
 * engine host and loads the extension. run_loaded_project then loads the main scene, applies the
 * physics settings, creates the autoloads and boots the host with them. run_main_loop iterates the
 * host at 60 frames per second until the game quits, the iteration limit is reached or SIGINT or
 * SIGTERM arrives. The host shuts down before the extension unloads; stop_requested is the only
 * state shared between the signal handler and the loop.
 */
#include "project_runner.hpp"

#include "project_extension.hpp"

#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/node.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/core/error_macros.hpp>
#include <godot_standin/engine_host.hpp>
#include <godot_standin/physics_settings.hpp>

#include <chrono>
#include <csignal>
#include <thread>

namespace godot::standin::runner {

namespace {

constexpr int exit_failure = 1;

// Written only by request_stop and read by the loop; a volatile sig_atomic_t is the kind of object
// a signal handler may write.
volatile std::sig_atomic_t stop_requested = 0;

void request_stop(int) {
	stop_requested = 1;
}

String to_string(const std::string &p_utf8) {
	return String::utf8(p_utf8.c_str(), static_cast<int64_t>(p_utf8.size()));
}

// Keeps iterations at the engine's 60 frames per second of wall-clock time, so game time and
// network time agree. A late frame restarts the schedule instead of rushing to catch up.
class FramePacer {
public:
	// Example: with 16'666'666 ns frames, an iteration that finishes 30 ms past its slot finds
	// next_frame already behind now. It moves next_frame to now and returns at once, so the
	// following slot is one frame from now rather than a burst of back-to-back frames.
	void wait_for_next_frame() {
		next_frame += frame_length;
		const auto now = std::chrono::steady_clock::now();
		if (next_frame < now) {
			next_frame = now;
			return;
		}
		std::this_thread::sleep_until(next_frame);
	}

private:
	// 1'000'000'000 / 60 truncates to 16'666'666 ns per frame.
	static constexpr std::chrono::nanoseconds frame_length{ 1'000'000'000 / 60 };
	std::chrono::steady_clock::time_point next_frame = std::chrono::steady_clock::now();
};

Ref<PackedScene> load_scene(const std::string &p_path) {
	// The "PackedScene" type hint goes to the loader; a failed load gives a null Ref, which both
	// callers check.
	return ResourceLoader::get_singleton()->load(to_string(p_path), "PackedScene");
}

} // namespace

int ProjectRunner::run() {
	std::string error;
	const std::optional<ProjectConfig> config = ProjectConfig::load(options.project_dir, &error);
	if (!config) {
		ERR_PRINT(("Couldn't load project data at path \"" + options.project_dir.string() + "\": " + error).c_str());
		return exit_failure;
	}
	ProjectFolder::set_current(options.project_dir);

	EngineHost &host = EngineHost::get();
	host.start();
	// Loaded from the folder that was just made current, after the host has started.
	std::optional<ProjectExtension> extension = ProjectExtension::load(*ProjectFolder::get_current(), &error);
	// Stays a failure when the extension can't be loaded, so only a project that actually ran can
	// exit with 0.
	int exit_code = exit_failure;
	if (extension) {
		exit_code = run_loaded_project(*config);
	} else {
		ERR_PRINT(error.c_str());
	}
	// The tree goes first: its nodes may be of the extension's classes.
	host.shutdown();
	if (extension) {
		extension->unload();
	}
	return exit_code;
}

int ProjectRunner::run_loaded_project(const ProjectConfig &p_config) {
	ERR_FAIL_COND_V_MSG(p_config.main_scene.empty(), exit_failure,
			"Can't run project: no main scene defined in the project.");
	const Ref<PackedScene> main_scene = load_scene(p_config.main_scene);
	ERR_FAIL_COND_V_MSG(main_scene.is_null(), exit_failure, ("Failed loading scene: " + p_config.main_scene + ".").c_str());

	if (p_config.physics_ticks_per_second) {
		Engine::get_singleton()->set_physics_ticks_per_second(*p_config.physics_ticks_per_second);
	}
	if (p_config.default_gravity) {
		PhysicsSettings::set_default_gravity(*p_config.default_gravity);
	}
	const std::vector<Node *> autoloads = create_autoloads(p_config);
	// The autoloads already exist at this point, but they only join the tree through boot(), so on
	// failure they are deleted here.
	Node *main_node = main_scene->instantiate();
	if (main_node == nullptr) {
		for (Node *autoload : autoloads) {
			memdelete(autoload);
		}
		ERR_PRINT(("Failed instantiating scene: " + p_config.main_scene + ".").c_str());
		return exit_failure;
	}
	EngineHost::get().boot(autoloads, main_node);
	return run_main_loop();
}

std::vector<Node *> ProjectRunner::create_autoloads(const ProjectConfig &p_config) {
	// An autoload that fails to load or instantiate is reported and skipped; the others are kept
	// in project order.
	std::vector<Node *> nodes;
	for (const AutoloadEntry &autoload : p_config.autoloads) {
		const Ref<PackedScene> scene = load_scene(autoload.path);
		Node *node = scene.is_valid() ? scene->instantiate() : nullptr;
		if (node == nullptr) {
			ERR_PRINT(("Failed to instantiate an autoload, can't load from path: " + autoload.path + ".").c_str());
			continue;
		}
		node->set_name(to_string(autoload.name));
		nodes.push_back(node);
	}
	return nodes;
}

int ProjectRunner::run_main_loop() {
	// Cleared so that a stop from an earlier run doesn't end this loop at once.
	stop_requested = 0;
	std::signal(SIGINT, request_stop);
	std::signal(SIGTERM, request_stop);

	EngineHost &host = EngineHost::get();
	FramePacer pacer;
	uint64_t iterations = 0;
	while (stop_requested == 0) {
		const bool keep_running = host.iteration();
		++iterations;
		// quit_after 0 means no limit; with 1 (--quit) the loop breaks after the first iteration,
		// without waiting for the pacer.
		if (!keep_running || (options.quit_after > 0 && iterations >= options.quit_after)) {
			break;
		}
		pacer.wait_for_next_frame();
	}
	std::signal(SIGINT, SIG_DFL);
	std::signal(SIGTERM, SIG_DFL);
	// Returns the game's exit code when it asked to quit, and 0 when the loop ended by signal, by
	// iteration limit, or because iteration() returned false without a quit request.
	return host.is_quit_requested() ? host.get_exit_code() : 0;
}

} // namespace godot::standin::runner
