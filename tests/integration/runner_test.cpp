/*
 * Copies the game project into a temporary folder per test and puts the freshly built library in
 * its bin folder. It then starts the engine runner on that copy as a child process, with HOME
 * pointing inside the copy. The child's standard output and error go to files next to the copy,
 * and those files are read back as lines. The tests check the exit code, the error lines that are
 * not expected and the format of every log line. A start without the library must fail.
 */
#include <gtest/gtest.h>

#include <boost/process.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace bp = boost::process;

// Every field is filled from a finished child in run; -1 is only the value before that.
struct RunResult {
    int exit_code = -1;
    std::vector<std::string> out_lines;
    std::vector<std::string> err_lines;
};

// A file that cannot be opened gives no lines, because the first getline already fails. A final
// newline does not add an empty line.
std::vector<std::string> read_lines(const fs::path &file) {
    std::ifstream stream(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A copy of the game project with the freshly built library where the project expects it.
class RunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep parallel test processes, and the tests within one
        // process, out of each other's folders, as in
        // quillmoor-project-4242-MissingLibraryFailsTheStart.
        project = fs::temp_directory_path() / ("quillmoor-project-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what a crashed earlier run with the same process id and test name left behind.
        // fs::copy is given no overwrite option, so existing files would make it throw.
        fs::remove_all(project);
        fs::copy(QUILLMOOR_GAME_PROJECT_DIR, project, fs::copy_options::recursive);
        // Empties bin so the copy holds only the library just built, not whatever the source
        // project kept there.
        fs::remove_all(project / "bin");
        fs::create_directories(project / "bin");
        fs::copy_file(QUILLMOOR_LIBRARY_PATH, project / "bin" / "libQuillmoorLibrary.so");
    }

    void TearDown() override { fs::remove_all(project); }

    RunResult run(const std::vector<std::string> &arguments) const {
        // These files sit beside the project folder rather than in it, so TearDown's remove_all
        // does not reach them and run removes them itself.
        const fs::path out = project.string() + ".out";
        const fs::path err = project.string() + ".err";
        // The engine's "user://" folder lives under the home folder: keep it inside the test's copy.
        bp::environment environment = boost::this_process::environment();
        environment["HOME"] = (project / "home").string();
        // Without XDG_DATA_HOME the engine places its user data under the redirected HOME rather
        // than under a folder of the calling environment.
        environment.erase("XDG_DATA_HOME");
        bp::child runner(GODOT_RUNNER_PATH, bp::args(arguments), environment, bp::std_out > out.string(),
                         bp::std_err > err.string(), bp::std_in < bp::null);
        // The output files are complete only once the child has exited, and exit_code is valid
        // only after the wait.
        runner.wait();
        RunResult result{runner.exit_code(), read_lines(out), read_lines(err)};
        fs::remove(out);
        fs::remove(err);
        return result;
    }

    fs::path project;
};

// The engine's error lines other than those about a screen scene the project does not have yet
// (the home screen requests the lobby's on entering).
std::vector<std::string> unexpected_errors(const RunResult &result, const fs::path &project) {
    // Lines about the lobby scene are forgiven only while the copied project has no
    // LobbyScreen.tscn; once it has one, they count as errors.
    const std::string lobby = "res://screens/LobbyScreen.tscn";
    const bool lobby_missing = !fs::exists(project / "screens" / "LobbyScreen.tscn");
    std::vector<std::string> errors;
    bool skip_location = false;
    for (const std::string &line : result.err_lines) {
        // The engine follows an error with an indented "at:" location line; this drops the one
        // right after a forgiven error.
        if (skip_location && line.starts_with("   at: ")) {
            skip_location = false;
            continue;
        }
        // skip_location is computed afresh for every line, so a forgiven error that is not
        // followed by an "at:" line forgives nothing further.
        skip_location = lobby_missing && line.find("Resource file not found: " + lobby) != std::string::npos;
        if (!skip_location) {
            errors.push_back(line);
        }
    }
    return errors;
}

TEST_F(RunnerTest, LibraryRunsTheProjectAndExitsCleanly) {
    // Runs without a window and quits after 10 iterations, which is enough to start the project
    // and its autoloads.
    const RunResult result = run({"--headless", "--path", project.string(), "--quit-after", "10"});

    EXPECT_EQ(result.exit_code, 0);
    for (const std::string &line : unexpected_errors(result, project)) {
        ADD_FAILURE() << "engine error output: " << line;
    }
    // Each standard output line must be a timestamp, a number, a level, a source file with a line
    // number, then the message, all separated by " | ".
    const std::regex log_line(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \| \d+ \| (INFO|WARNING|ERROR|CRITICAL) \| )"
                              R"([\w.]+\.(cpp|h):\d+ \| .*)");
    for (const std::string &line : result.out_lines) {
        EXPECT_TRUE(std::regex_match(line, log_line)) << line;
    }
    // The settings autoload came up and looked for its file in the user folder.
    EXPECT_TRUE(std::ranges::any_of(result.out_lines, [](const std::string &line) {
        return line.ends_with("| No settings file found at user://settings.cfg. Creating a new one.");
    }));
}

TEST_F(RunnerTest, MissingLibraryFailsTheStart) {
    fs::remove(project / "bin" / "libQuillmoorLibrary.so");
    // A single iteration is enough here, because only the exit code is checked.
    const RunResult result = run({"--headless", "--path", project.string(), "--quit-after", "1"});
    EXPECT_NE(result.exit_code, 0);
}

} // namespace
