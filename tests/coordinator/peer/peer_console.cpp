/*
 * Gives a test peer process its text console. `say` writes flushed lines to standard output,
 * `InputLines` splits standard input into lines without blocking, `parse_peer_arguments` checks
 * the command line, and `LinkReports` turns the peer side's descriptions and link state into
 * one-shot reports. `run_console_loop` ties these together: on each turn it polls the input for at
 * most a millisecond, handles every complete line, runs the frame at about 60 per second and then
 * calls `after_poll`. `run_peer_program` moves the log to standard error so standard output
 * carries only the protocol.
 */
#include "peer_console.hpp"

#include "peer_side.hpp"

#include <poll.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <sstream>
#include <stdexcept>

void say(const std::string &line) {
    // Each line is flushed at once, so the driving process sees it even when standard output is a
    // buffered pipe.
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
}

bool InputLines::poll(std::chrono::milliseconds timeout) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    // A timeout or poll error reads nothing and keeps the earlier verdict, so a quiet turn still
    // reports the input open.
    if (::poll(&input, 1, static_cast<int>(timeout.count())) <= 0) {
        return !ended;
    }
    char chunk[4096];
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    // Zero is end of input and a negative count an error; either ends the input for good.
    if (got <= 0) {
        ended = true;
        return false;
    }
    pending.append(chunk, static_cast<std::size_t>(got));
    // Only complete lines are queued; a partial tail waits in `pending`. Example: "SEND 3\nST"
    // queues "SEND 3" and keeps "ST".
    for (std::size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        lines.push_back(pending.substr(0, end));
        pending.erase(0, end + 1);
    }
    return true;
}

std::optional<std::string> InputLines::next() {
    if (lines.empty()) {
        return std::nullopt;
    }
    std::string line = std::move(lines.front());
    lines.pop_front();
    return line;
}

bool PeerArguments::has_flag(const std::string &flag) const {
    return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

std::optional<PeerArguments> parse_peer_arguments(int argc, char **argv, const std::vector<std::string> &known_flags,
                                                  const std::vector<std::string> &known_options) {
    PeerArguments arguments;
    try {
        for (int index = 1; index < argc; ++index) {
            const std::string name = argv[index];
            // Flags are matched first and take no value; every other name consumes the next
            // argument.
            if (std::find(known_flags.begin(), known_flags.end(), name) != known_flags.end()) {
                arguments.flags.push_back(name);
                continue;
            }
            if (++index == argc) {
                return std::nullopt; // an option without its value
            }
            const std::string value = argv[index];
            if (name == "--local") {
                // std::stoll accepts a numeric prefix ("12x" gives 12) and throws invalid_argument
                // or out_of_range, both caught below as logic_error.
                arguments.local_player = std::stoll(value);
            } else if (name == "--remote") {
                arguments.remote_players.push_back(std::stoll(value));
            } else if (name == "--request") {
                arguments.ice_request = std::stoll(value);
            } else if (name == "--owner") {
                arguments.lobby_owner = std::stoll(value);
            } else if (name == "--project") {
                arguments.project_dir = value;
            } else if (std::find(known_options.begin(), known_options.end(), name) != known_options.end()) {
                // A repeated option keeps its last value, like the fixed options above.
                arguments.options[name] = value;
            } else {
                return std::nullopt;
            }
        }
    } catch (const std::logic_error &) {
        return std::nullopt; // not a number
    }
    // Zero is the unset value, so a missing or zero local id or remote id is refused.
    const bool remotes_known = !arguments.remote_players.empty() &&
                               std::find(arguments.remote_players.begin(), arguments.remote_players.end(), 0) ==
                                   arguments.remote_players.end();
    if (arguments.project_dir.empty() || arguments.local_player == 0 || !remotes_known) {
        return std::nullopt;
    }
    return arguments;
}

void LinkReports::apply_remote(const std::string &remote_and_hex) {
    std::istringstream words(remote_and_hex);
    std::int64_t remote = 0;
    std::string hex;
    // An unparsed remote stays 0, and a missing hex stays empty, for `from_hex` and the side to
    // refuse.
    words >> remote >> hex;
    const std::optional<std::string> sdp = from_hex(hex);
    if (!sdp || !side.apply_remote_description(remote, *sdp)) {
        say("ERROR remote description refused");
    }
}

bool LinkReports::report_progress() {
    for (const std::int64_t remote : side.ids().remote_players) {
        // `described` makes each stream's description go out once.
        if (std::find(described.begin(), described.end(), remote) != described.end()) {
            continue;
        }
        if (const std::optional<std::string> sdp = side.local_description(remote)) {
            say("SDP " + std::to_string(remote) + " " + to_hex(*sdp));
            described.push_back(remote);
        }
    }
    // True only on the first turn that finds the links up.
    if (!links_up && side.is_link_connected()) {
        links_up = true;
        return true;
    }
    // "FAILED" is said at most once, and never after the links came up.
    if (!failure_reported && !links_up && side.has_link_failed()) {
        failure_reported = true;
        say("FAILED");
    }
    return false;
}

void run_console_loop(InputLines &input, const std::function<void(const std::string &)> &handle,
                      const std::function<void()> &frame, const std::function<void()> &after_poll,
                      const bool &quitting) {
    using Clock = std::chrono::steady_clock;
    // 16666 µs per frame, so 60 frames last about one second.
    constexpr auto frame_period = std::chrono::microseconds(1'000'000 / 60);
    Clock::time_point next_frame = Clock::now();
    bool input_open = true;
    while (!quitting) {
        // Once the input ends it stays ended, but the lines already read are still handled before
        // returning.
        input_open = input.poll(std::chrono::milliseconds(1)) && input_open;
        while (const std::optional<std::string> line = input.next()) {
            handle(*line);
        }
        if (!input_open) {
            return;
        }
        if (Clock::now() >= next_frame) {
            frame();
            next_frame += frame_period;
            // When more than one period behind, the schedule restarts from now instead of running
            // a burst of frames; a 50 ms stall gives one late frame, not three.
            if (next_frame < Clock::now()) {
                next_frame = Clock::now() + frame_period;
            }
        }
        if (after_poll) {
            after_poll();
        }
    }
}

void run_peer_loop(InputLines &input, PeerSide &side, const std::function<void(const std::string &)> &handle,
                   const std::function<void()> &after_poll, const bool &quitting) {
    run_console_loop(input, handle, [&side] { side.iterate(); }, after_poll, quitting);
}

int run_peer_program(const std::function<int()> &run) {
    spdlog::set_default_logger(spdlog::stderr_color_mt("peer"));
    int exit_code = 0;
    try {
        exit_code = run();
    } catch (const std::exception &failure) {
        say(std::string("ERROR ") + failure.what());
        return 1;
    }
    say("BYE");
    return exit_code;
}
