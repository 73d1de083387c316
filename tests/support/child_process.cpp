/*
 * Starts a test program with fork and execvpe, its input read from /dev/null and its output and
 * error appended to files, and tracks it until it is reaped. The constructor builds argv and the
 * environment before forking, so the child only switches descriptors and execs. A close-on-exec
 * pipe tells the parent whether the exec ran. reap records the exit code once and has_exited,
 * wait_for_exit and stop all go through it; stop then forgets the pid, so a later stop or the
 * destructor does nothing.
 */
#include "child_process.hpp"

#include "bounded_wait.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char **environ;

namespace test_support {
namespace {

// Keeps each inherited entry whose name is not overridden, then appends the overrides in the map's
// name order; an entry with no '=' uses its whole text as the name.
std::vector<std::string> merged_environment(const std::map<std::string, std::string> &overrides) {
    std::vector<std::string> entries;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const std::string name = text.substr(0, text.find('='));
        if (overrides.find(name) == overrides.end()) {
            entries.push_back(text);
        }
    }
    for (const auto &[name, value] : overrides) {
        entries.push_back(name + "=" + value);
    }
    return entries;
}

// The pointers point into `texts`, so it must outlive them; the trailing null ends the array as
// execvpe requires.
std::vector<char *> pointers_to(std::vector<std::string> &texts) {
    std::vector<char *> pointers;
    for (std::string &text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

int open_for_append(const std::filesystem::path &path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
    }
    return fd;
}

// Only async-signal-safe calls between fork and exec. A failed exec reports its errno through
// `report_fd`, which the exec closes on success.
[[noreturn]] void become(char *const *argv, char *const *envp, pid_t parent, int input_fd, int output_fd, int error_fd,
                         int report_fd) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended before prctl ran, the child was already reparented and the death signal
    // would never come, so it quits instead.
    if (::getppid() != parent) {
        ::_exit(127);
    }
    ::dup2(input_fd, STDIN_FILENO);
    ::dup2(output_fd, STDOUT_FILENO);
    ::dup2(error_fd, STDERR_FILENO);
    ::execvpe(argv[0], argv, envp);
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(report_fd, &error, sizeof error);
    ::_exit(127);
}

} // namespace

ChildProcess::ChildProcess(const std::vector<std::string> &arguments,
                           const std::map<std::string, std::string> &environment,
                           const std::filesystem::path &output_path, const std::filesystem::path &error_path) {
    std::vector<std::string> argument_texts = arguments;
    std::vector<std::string> environment_texts = merged_environment(environment);
    // Built before fork so that the child allocates nothing.
    const std::vector<char *> argv = pointers_to(argument_texts);
    const std::vector<char *> envp = pointers_to(environment_texts);

    const int input_fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    const int output_fd = open_for_append(output_path);
    const int error_fd = open_for_append(error_path);
    int report[2];
    if (input_fd < 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("cannot prepare a child process: ") + std::strerror(errno));
    }
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        become(argv.data(), envp.data(), parent, input_fd, output_fd, error_fd, report[1]);
    }
    // Saved first, as the closes below may change errno; the parent's write end must be closed, or
    // the read below would never see end of file after a successful exec.
    const int fork_error = errno;
    ::close(report[1]);
    ::close(input_fd);
    ::close(output_fd);
    ::close(error_fd);
    if (pid_ < 0) {
        ::close(report[0]);
        throw std::runtime_error(std::string("fork failed: ") + std::strerror(fork_error));
    }
    int exec_error = 0;
    ssize_t received = -1;
    // Blocks until the exec closes the write end (0 bytes) or the child writes its errno (a whole
    // int); EINTR retries.
    do {
        received = ::read(report[0], &exec_error, sizeof exec_error);
    } while (received < 0 && errno == EINTR);
    ::close(report[0]);
    if (received == static_cast<ssize_t>(sizeof exec_error)) {
        // Collects the child, which exited with 127, and drops the pid so the destructor's stop
        // does nothing.
        reap(true);
        pid_ = -1;
        throw std::runtime_error("cannot run " + arguments.front() + ": " + std::strerror(exec_error));
    }
}

ChildProcess::~ChildProcess() {
    stop();
}

// True once the program is gone: no pid, a code already recorded, waitpid answering the pid, or
// waitpid failing; false only while a non-blocking wait finds it running. A death by signal 9
// records 128 + 9 = 137.
bool ChildProcess::reap(bool block) {
    if (pid_ <= 0) {
        return true;
    }
    if (exit_code_) {
        return true;
    }
    int status = 0;
    pid_t result = -1;
    do {
        result = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == pid_) {
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    return result < 0;
}

bool ChildProcess::has_exited() {
    return reap(false);
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds limit) {
    if (!wait_until([this] { return has_exited(); }, limit)) {
        stop();
        return std::nullopt;
    }
    // When reap answered true because waitpid failed, no code was recorded and this also answers
    // none.
    return exit_code_;
}

void ChildProcess::stop() {
    if (pid_ <= 0 || has_exited()) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // Gives SIGTERM up to ten seconds before forcing the end with SIGKILL and a blocking wait.
    if (!wait_until([this] { return has_exited(); }, std::chrono::seconds{10})) {
        ::kill(pid_, SIGKILL);
        reap(true);
    }
    // Clearing both makes later calls return at once.
    exit_code_.reset();
    pid_ = -1;
}

std::optional<int> run_program(const std::vector<std::string> &arguments,
                               const std::map<std::string, std::string> &environment,
                               const std::filesystem::path &output_path, const std::filesystem::path &error_path,
                               std::chrono::milliseconds limit) {
    ChildProcess program(arguments, environment, output_path, error_path);
    return program.wait_for_exit(limit);
}

} // namespace test_support
