/*
 * Runs a test peer as a child process and talks to it line by line. The constructors all lead to
 * one that starts the child with its standard input and output on pipes and its standard error in
 * the log file. That constructor then starts a reader thread, which appends each output line to a
 * shared list under a mutex and wakes waiters. Tests call send() to write commands, and
 * wait_for_line() or wait_for_prefix() to block until a matching line arrives, the output ends or
 * a deadline passes. The destructor ends the child, closes its input and joins the reader.
 */
#include "peer_process.hpp"

#include <algorithm>

namespace test_support {

namespace bp = boost::process;

namespace {

// Builds the command line: "--local", one "--remote" pair per remote in the given order,
// "--request", "--project", then the extras unchanged; e.g. local 11, remotes {22}, request 5001
// gives --local 11 --remote 22 --request 5001 --project <dir> and then the extras.
std::vector<std::string> arguments_of(std::int64_t local_player, const std::vector<std::int64_t> &remote_players,
                                      std::int64_t ice_request, const std::filesystem::path &project_dir,
                                      const std::vector<std::string> &extra_arguments) {
    std::vector<std::string> arguments{"--local", std::to_string(local_player)};
    for (const std::int64_t remote : remote_players) {
        arguments.insert(arguments.end(), {"--remote", std::to_string(remote)});
    }
    arguments.insert(arguments.end(), {"--request", std::to_string(ice_request), "--project", project_dir.string()});
    arguments.insert(arguments.end(), extra_arguments.begin(), extra_arguments.end());
    return arguments;
}

// Starts from a copy of this process's environment; each addition overwrites a variable of that
// name or adds a new one.
bp::environment environment_with(const std::map<std::string, std::string> &additions) {
    bp::environment environment = boost::this_process::environment();
    for (const auto &[name, value] : additions) {
        environment[name] = value;
    }
    return environment;
}

} // namespace

PeerProcess::PeerProcess(const std::filesystem::path &executable, std::int64_t local_player, std::int64_t remote_player,
                         std::int64_t ice_request, const std::filesystem::path &project_dir,
                         const std::filesystem::path &log_file, const std::vector<std::string> &extra_arguments)
    : PeerProcess(executable, local_player, std::vector{remote_player}, ice_request, project_dir, log_file,
                  extra_arguments) {}

PeerProcess::PeerProcess(const std::filesystem::path &executable, std::int64_t local_player,
                         const std::vector<std::int64_t> &remote_players, std::int64_t ice_request,
                         const std::filesystem::path &project_dir, const std::filesystem::path &log_file,
                         const std::vector<std::string> &extra_arguments)
    : PeerProcess(executable, arguments_of(local_player, remote_players, ice_request, project_dir, extra_arguments),
                  log_file) {}

// Members are built in declaration order, so the pipes exist before the child is spawned on them,
// and the reader thread starts last, once the list and condition variable it uses are ready.
PeerProcess::PeerProcess(const std::filesystem::path &executable, const std::vector<std::string> &arguments,
                         const std::filesystem::path &log_file, const std::map<std::string, std::string> &environment)
    : child(executable.string(), bp::args(arguments), environment_with(environment),
            bp::std_in<input, bp::std_out> output, bp::std_err > log_file.string()),
      reader([this] { read_lines(); }) {}

PeerProcess::~PeerProcess() {
    // Only a running child is killed; closing its input afterwards gives end of input to any
    // reader on the child's side.
    if (child.running()) {
        kill();
    }
    input.pipe().close();
    // The reader returns only when the output pipe reaches its end, which follows from the child
    // having ended above.
    if (reader.joinable()) {
        reader.join();
    }
}

void PeerProcess::send(const std::string &line) {
    // std::endl flushes, so the command reaches the child at once instead of waiting in the
    // stream's buffer.
    input << line << std::endl;
}

void PeerProcess::read_lines() {
    for (std::string line; std::getline(output, line);) {
        const std::lock_guard lock(mutex);
        received.push_back(line);
        // Waiters are woken on each line, so a predicate can match as soon as its line exists.
        changed.notify_all();
    }
    const std::lock_guard lock(mutex);
    // Set once output ends, so waiters stop at once instead of sleeping until their deadline.
    output_ended = true;
    changed.notify_all();
}

std::optional<std::string> PeerProcess::wait_for_line(const std::function<bool(const std::string &)> &matches,
                                                      Clock::time_point deadline, std::size_t from_line) {
    std::unique_lock lock(mutex);
    std::optional<std::string> found;
    // Rescans from from_line on every wake and stops at the first match or at output end; on
    // timeout found stays empty. Passing a saved line_count() as from_line skips lines that came
    // before it.
    changed.wait_until(lock, deadline, [&] {
        for (std::size_t index = from_line; index < received.size(); ++index) {
            if (matches(received[index])) {
                found = received[index];
                return true;
            }
        }
        return output_ended;
    });
    return found;
}

std::optional<std::string> PeerProcess::wait_for_prefix(const std::string &prefix, Clock::time_point deadline,
                                                        std::size_t from_line) {
    return wait_for_line([&](const std::string &line) { return line.starts_with(prefix); }, deadline, from_line);
}

std::vector<std::string> PeerProcess::lines() const {
    const std::lock_guard lock(mutex);
    return received;
}

std::size_t PeerProcess::line_count() const {
    const std::lock_guard lock(mutex);
    return received.size();
}

void PeerProcess::kill() {
    std::error_code ignored;
    // Errors are ignored, so killing a child that already ended does not throw; wait reaps it.
    child.terminate(ignored);
    child.wait(ignored);
}

std::optional<int> PeerProcess::wait_for_exit(Clock::time_point deadline) {
    std::error_code error;
    // Polls every 10 ms; when the deadline passes while the child still runs it returns nullopt
    // and leaves the child running.
    while (child.running(error)) {
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    child.wait(error);
    return child.exit_code();
}

} // namespace test_support
