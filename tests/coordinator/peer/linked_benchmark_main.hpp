#pragma once

#include "loopback_network.hpp"

#include <benchmark/benchmark.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace test_support {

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
