#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

// The text side of a test peer process: one line per report on standard output, commands read
// from standard input without blocking the engine's loop.

// Writes one line to standard output and flushes it.
void say(const std::string &line);

class InputLines {
public:
    // Waits up to the timeout for input; false once the input ended.
    bool poll(std::chrono::milliseconds timeout);
    std::optional<std::string> next();

private:
    std::string pending;
    std::deque<std::string> lines;
    bool ended = false;
};

// The options every test peer takes:
//   --local ID --remote ID [--remote ID ...] --request ID --project DIR [--owner ID]
// Program-specific flags (without a value) are collected in `flags` when listed in `known_flags`,
// program-specific options with a value in `options` when listed in `known_options`.
struct PeerArguments {
    std::int64_t local_player = 0;
    std::vector<std::int64_t> remote_players;
    std::int64_t ice_request = 0;
    std::int64_t lobby_owner = 0;
    std::string project_dir;
    std::vector<std::string> flags;
    std::map<std::string, std::string> options;

    [[nodiscard]] bool has_flag(const std::string &flag) const;
};

std::optional<PeerArguments> parse_peer_arguments(int argc, char **argv, const std::vector<std::string> &known_flags,
                                                  const std::vector<std::string> &known_options = {});

class PeerSide;

// The loop of a test process driven through standard input: commands handled as they arrive,
// `frame` at 60 per second, `after_poll` (when given) after each look at the input. Ends when
// `quitting` says so or the input ends.
void run_console_loop(InputLines &input, const std::function<void(const std::string &)> &handle,
                      const std::function<void()> &frame, const std::function<void()> &after_poll,
                      const bool &quitting);

// The loop of a test peer: the console loop with the peer side's engine iteration as its frame.
void run_peer_loop(InputLines &input, PeerSide &side, const std::function<void(const std::string &)> &handle,
                   const std::function<void()> &after_poll, const bool &quitting);

// The body of a test peer's main: the log moved to standard error (standard output carries the
// protocol), `run` called, "ERROR <what>" and exit code 1 when it throws, else "BYE" and its code.
int run_peer_program(const std::function<int()> &run);

// The lobby's part of a test peer, in text: "SDP <remote> <hex>" for each stream once its
// gathering is done, "REMOTE <remote> <hex>" applied to that stream, "FAILED" when a link fails
// before the game started.
class LinkReports {
public:
    explicit LinkReports(PeerSide &peer_side) : side(peer_side) {}

    // The rest of a "REMOTE" line; answers "ERROR ..." when refused.
    void apply_remote(const std::string &remote_and_hex);
    // Reports new descriptions; true exactly once, when every link is up.
    bool report_progress();

private:
    PeerSide &side;
    std::vector<std::int64_t> described;
    bool links_up = false;
    bool failure_reported = false;
};
