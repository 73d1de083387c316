// The built `godot` runner on a throw-away project with a small probe extension.

#include "temp_project.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

// Stays -1 unless the child process exits normally.
struct RunResult {
	int exit_code = -1;
	std::string output; // stdout and stderr together
};

// Wraps the argument in single quotes and writes each quote inside as '\'', so it's becomes
// 'it'\''s'.
std::string shell_quoted(const std::string &p_argument) {
	std::string quoted = "'";
	for (const char c : p_argument) {
		quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
	}
	return quoted + "'";
}

// Builds one shell command, merges stderr into stdout, reads the output to its end and then waits
// in pclose. If the process cannot start, a non-fatal failure is recorded and the result keeps
// exit code -1 and empty output.
RunResult run_godot(const std::vector<std::string> &p_arguments) {
	std::string command = shell_quoted(GODOT_RUNNER_PATH);
	for (const std::string &argument : p_arguments) {
		command += " " + shell_quoted(argument);
	}
	command += " 2>&1";
	RunResult result;
	FILE *pipe = ::popen(command.c_str(), "r");
	if (pipe == nullptr) {
		ADD_FAILURE() << "cannot start " << command;
		return result;
	}
	std::array<char, 4096> buffer{};
	size_t read = 0;
	while ((read = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
		result.output.append(buffer.data(), read);
	}
	const int status = ::pclose(pipe);
	// A child killed by a signal has no exit status, so it is reported as -1.
	result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	return result;
}

// Keeps only lines that begin with "probe: ", with those 7 characters removed.
std::vector<std::string> probe_lines(const std::string &p_output) {
	std::vector<std::string> lines;
	std::istringstream stream(p_output);
	for (std::string line; std::getline(stream, line);) {
		if (line.starts_with("probe: ")) {
			lines.push_back(line.substr(7));
		}
	}
	return lines;
}

// A project whose one autoload is a node of the probe extension's class.
void write_probe_project(const resources_test::TempProject &p_project, const std::string &p_probe_values = "") {
	p_project.write("project.godot", R"(config_version=5

[application]

config/name="Probe"
run/main_scene="res://main.tscn"

[autoload]

Probe="*res://autoload/probe.tscn"
)");
	// p_probe_values is appended after the node header, so each of its lines sets a property on
	// the RunnerProbe node, as quit_code does below.
	p_project.write("autoload/probe.tscn", "[gd_scene format=3]\n\n[node name=\"ProbeRoot\" type=\"RunnerProbe\"]\n" + p_probe_values);
	p_project.write("main.tscn", "[gd_scene format=3]\n\n[node name=\"Main\" type=\"Node\"]\n");
	p_project.write("probe.gdextension", R"([configuration]

entry_symbol = "runner_probe_init"
compatibility_minimum = "4.4"

[libraries]

linux.x86_64 = "res://bin/librunner_probe.so"
)");
	std::filesystem::create_directories(p_project.path() / "bin");
	std::filesystem::copy_file(GODOT_RUNNER_PROBE_EXTENSION_PATH, p_project.path() / "bin" / "librunner_probe.so");
}

TEST(Runner, LoadsTheExtensionRunsFramesAndTearsDownInReverse) {
	const resources_test::TempProject project;
	write_probe_project(project);

	const RunResult result = run_godot({ "--headless", "--path", project.path().string(), "--quit-after", "3" });
	EXPECT_EQ(result.exit_code, 0) << result.output;
	// Init levels rise 0 to 3 before the autoload is ready, and after it exits they fall back from
	// 3 to 0.
	EXPECT_EQ(probe_lines(result.output),
			(std::vector<std::string>{ "init level 0", "init level 1", "init level 2", "init level 3", "ready /root/Probe",
					"exit Probe", "deinit level 3", "deinit level 2", "deinit level 1", "deinit level 0" }))
			<< result.output;
}

TEST(Runner, GameQuitDecidesTheExitCode) {
	const resources_test::TempProject project;
	write_probe_project(project, "quit_code = 7\n");

	// The frame limit only stops a runaway test; the probe quits on its second frame.
	const RunResult result = run_godot({ "--headless", "--path", project.path().string(), "--quit-after", "600" });
	// The exit code comes from the probe's quit_code, not from the frame limit.
	EXPECT_EQ(result.exit_code, 7) << result.output;
	const std::vector<std::string> lines = probe_lines(result.output);
	ASSERT_FALSE(lines.empty()) << result.output;
	// Even when the game itself quits, teardown runs all the way down to level 0.
	EXPECT_EQ(lines.back(), "deinit level 0") << result.output;
}

TEST(Runner, BadCommandLinesAndProjectsExitWithAnError) {
	const resources_test::TempProject empty_folder;
	const resources_test::TempProject missing_library;
	write_probe_project(missing_library);
	// The library is removed after the project is written, so the config names a file that is
	// missing.
	std::filesystem::remove(missing_library.path() / "bin" / "librunner_probe.so");

	const struct {
		std::vector<std::string> arguments;
		const char *error_mention;
	} cases[] = {
		{ { "--bogus" }, "Invalid command line argument: --bogus" },
		{ { "--headless", "--path" }, "--path" },
		{ { "--quit-after", "soon" }, "--quit-after" },
		{ { "--path", empty_folder.path().string(), "--quit-after", "1" }, "Couldn't load project data" },
		{ { "--path", missing_library.path().string(), "--quit-after", "1" }, "librunner_probe.so" },
	};
	// Every bad case must end with a nonzero code and print a message naming its cause.
	for (const auto &[arguments, error_mention] : cases) {
		const RunResult result = run_godot(arguments);
		EXPECT_NE(result.exit_code, 0) << ::testing::PrintToString(arguments);
		EXPECT_NE(result.output.find(error_mention), std::string::npos) << result.output;
	}
}

} // namespace
