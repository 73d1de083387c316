#pragma once

#include "loopback_network.hpp"
#include "peer_process.hpp"
#include "peer_side.hpp"

#include <benchmark/benchmark.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

// Plays the sync server between this process's side (`alice`) and a peer process (`bob`): trades
// their descriptions and waits until the link is up on both, calling `frame` for each of this
// side's engine iterations. Empty on success, else what failed.
template <typename Frame>
std::string link_with_peer_process(PeerSide &alice, std::int64_t alice_id, PeerProcess &bob, std::int64_t bob_id,
                                   std::chrono::steady_clock::time_point deadline, Frame frame) {
    using Clock = std::chrono::steady_clock;
    std::optional<std::string> alice_sdp;
    while (!(alice_sdp = alice.local_description(bob_id)) && Clock::now() < deadline) {
        frame();
    }
    const std::string bob_sdp_prefix = "SDP " + std::to_string(alice_id) + " ";
    const std::optional<std::string> bob_sdp = bob.wait_for_prefix(bob_sdp_prefix, deadline);
    if (!alice_sdp || !bob_sdp) {
        return "gathering did not finish";
    }
    const std::optional<std::string> bob_description = from_hex(bob_sdp->substr(bob_sdp_prefix.size()));
    if (!bob_description || !alice.apply_remote_description(bob_id, *bob_description)) {
        return "Bob's description was refused";
    }
    bob.send("REMOTE " + std::to_string(alice_id) + " " + to_hex(*alice_sdp));
    while (!alice.is_link_connected() && Clock::now() < deadline) {
        frame();
    }
    if (!alice.is_link_connected() || !bob.wait_for_prefix("CONNECTED", deadline)) {
        return "the link did not connect";
    }
    return {};
}

// The main of a benchmark program whose benchmarks run over one real ICE link on loopback to a
// peer process: Link is constructed with the peer's log file, connect() answers an empty text or
// why it failed, and finish() ends the peer. `running` points at the link while the benchmarks
// run. The peer's log is kept when the link failed.
template <typename Link>
int run_benchmarks_over_a_link(int argc, char **argv, const char *log_stem, spdlog::level::level_enum level,
                               Link *&running) {
    benchmark::Initialize(&argc, argv);
    if (const std::string reason = juice_test::why_not_loopback_only(); !reason.empty()) {
        std::fprintf(stderr, "Needs a network namespace with only loopback: %s\n", reason.c_str());
        return 1;
    }
    // Standard output is the benchmark's; the library's lines go to standard error.
    spdlog::set_default_logger(spdlog::stderr_color_mt("alice"));
    spdlog::set_level(level);
    const std::filesystem::path peer_log =
        std::filesystem::temp_directory_path() / (std::string(log_stem) + "-" + std::to_string(::getpid()) + ".log");
    int exit_code = 0;
    {
        Link connected(peer_log);
        if (const std::string failure = connected.connect(); !failure.empty()) {
            std::fprintf(stderr, "%s (the peer's log: %s)\n", failure.c_str(), peer_log.string().c_str());
            exit_code = 1;
        } else {
            running = &connected;
            benchmark::RunSpecifiedBenchmarks();
            running = nullptr;
            connected.finish();
        }
    }
    benchmark::Shutdown();
    if (exit_code == 0) {
        std::filesystem::remove(peer_log);
    }
    return exit_code;
}

} // namespace test_support
