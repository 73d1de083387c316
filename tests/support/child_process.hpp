#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// A program run by a test: found on PATH, with this process's environment plus `environment`,
// its standard output and error appended to files. It is killed when the thread that started
// it ends, so a crashed test leaves no daemon behind; the destructor stops it by its pid.
class ChildProcess {
public:
    ChildProcess(const std::vector<std::string> &arguments, const std::map<std::string, std::string> &environment,
                 const std::filesystem::path &output_path, const std::filesystem::path &error_path);
    ~ChildProcess();

    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;
    ChildProcess(ChildProcess &&) = delete;
    ChildProcess &operator=(ChildProcess &&) = delete;

    pid_t pid() const { return pid_; }
    bool has_exited();
    // The exit code once the program ends within `limit`; otherwise it is killed and none.
    std::optional<int> wait_for_exit(std::chrono::milliseconds limit);
    // SIGTERM, then SIGKILL when it has not ended after a while.
    void stop();

private:
    bool reap(bool block);

    pid_t pid_ = -1;
    std::optional<int> exit_code_;
};

// Runs a program to its end (bounded) and answers its exit code, none when it was killed.
std::optional<int> run_program(const std::vector<std::string> &arguments,
                               const std::map<std::string, std::string> &environment,
                               const std::filesystem::path &output_path, const std::filesystem::path &error_path,
                               std::chrono::milliseconds limit);

} // namespace test_support
