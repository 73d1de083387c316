#pragma once

#include <boost/process.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// A test peer (coordinator_peer, game_peer, lobby_client) in a child process: commands go to its
// standard input, its output lines are collected by a thread of ours, its log lands in a file.
class PeerProcess {
public:
    using Clock = std::chrono::steady_clock;

    // Any test program: its own arguments, this process's environment plus `environment`.
    PeerProcess(const std::filesystem::path &executable, const std::vector<std::string> &arguments,
                const std::filesystem::path &log_file, const std::map<std::string, std::string> &environment = {});

    // Linked to one remote player.
    PeerProcess(const std::filesystem::path &executable, std::int64_t local_player, std::int64_t remote_player,
                std::int64_t ice_request, const std::filesystem::path &project_dir,
                const std::filesystem::path &log_file, const std::vector<std::string> &extra_arguments = {});
    // Linked to each of the remote players.
    PeerProcess(const std::filesystem::path &executable, std::int64_t local_player,
                const std::vector<std::int64_t> &remote_players, std::int64_t ice_request,
                const std::filesystem::path &project_dir, const std::filesystem::path &log_file,
                const std::vector<std::string> &extra_arguments = {});
    // Kills the peer if it still runs.
    ~PeerProcess();

    PeerProcess(const PeerProcess &) = delete;
    PeerProcess &operator=(const PeerProcess &) = delete;

    void send(const std::string &line);

    // The first line from `from_line` on that matches, waiting until the deadline.
    std::optional<std::string> wait_for_line(const std::function<bool(const std::string &)> &matches,
                                             Clock::time_point deadline, std::size_t from_line = 0);
    std::optional<std::string> wait_for_prefix(const std::string &prefix, Clock::time_point deadline,
                                               std::size_t from_line = 0);
    // Every line so far.
    [[nodiscard]] std::vector<std::string> lines() const;
    [[nodiscard]] std::size_t line_count() const;

    // SIGKILL, then waits for the process to end.
    void kill();
    // The exit code once the process ended by itself before the deadline.
    std::optional<int> wait_for_exit(Clock::time_point deadline);

private:
    void read_lines();

    boost::process::opstream input;
    boost::process::ipstream output;
    boost::process::child child;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> received;
    bool output_ended = false;
    std::thread reader;
};

} // namespace test_support
