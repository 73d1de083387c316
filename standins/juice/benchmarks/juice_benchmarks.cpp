// Link set-up time over host candidates and through a loopback coturn, and the datagram round trip
// of a completed link. Run through scripts/in-loopback-netns.sh: libnice leaves loopback out while
// other interfaces exist.
#include "agent_probe.hpp"
#include "loopback_network.hpp"
#include "turn_server.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace {

using juice_test::AgentProbe;
using juice_test::Clock;
using juice_test::deadline_in;
using juice_test::link_timeout;
using juice_test::ProbeOptions;
using juice_test::TurnServer;

bool skipped_outside_loopback(benchmark::State& state) {
    if (const std::string reason = juice_test::why_not_loopback_only(); !reason.empty()) {
        state.SkipWithError(("needs a network namespace with only loopback: " + reason).c_str());
        return true;
    }
    return false;
}

double milliseconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Times one link from the creation of both agents to both reporting completed; the phases go
// into counters: gathering (both descriptions ready) and checks (descriptions applied to completed).
void measure_link_set_up(benchmark::State& state, const ProbeOptions& options) {
    double gathering_ms = 0;
    double checks_ms = 0;
    for (auto _ : state) {
        std::optional<AgentProbe> first(std::in_place, options);
        std::optional<AgentProbe> second(std::in_place, options);
        const auto started = Clock::now();
        const auto deadline = deadline_in(link_timeout);
        if (first->gather() != JUICE_ERR_SUCCESS || second->gather() != JUICE_ERR_SUCCESS ||
            !first->wait_for_gathering_done(deadline) || !second->wait_for_gathering_done(deadline)) {
            state.SkipWithError("gathering failed");
            break;
        }
        const auto gathered = Clock::now();
        if (first->set_remote_description(second->local_description()) != JUICE_ERR_SUCCESS ||
            second->set_remote_description(first->local_description()) != JUICE_ERR_SUCCESS ||
            !first->wait_for_state(JUICE_STATE_COMPLETED, deadline) ||
            !second->wait_for_state(JUICE_STATE_COMPLETED, deadline)) {
            state.SkipWithError("the link did not complete");
            break;
        }
        const auto completed = Clock::now();
        gathering_ms += milliseconds_between(started, gathered);
        checks_ms += milliseconds_between(gathered, completed);

        state.PauseTiming();  // closing (relay deallocation included) is not set-up
        first.reset();
        second.reset();
        state.ResumeTiming();
    }
    state.counters["gathering_ms"] = benchmark::Counter(gathering_ms, benchmark::Counter::kAvgIterations);
    state.counters["checks_ms"] = benchmark::Counter(checks_ms, benchmark::Counter::kAvgIterations);
}

void BM_HostLinkSetUp(benchmark::State& state) {
    if (skipped_outside_loopback(state)) {
        return;
    }
    measure_link_set_up(state, ProbeOptions{});
}
BENCHMARK(BM_HostLinkSetUp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RelayLinkSetUp(benchmark::State& state) {
    if (skipped_outside_loopback(state)) {
        return;
    }
    const TurnServer turn("benchmark-password");
    ProbeOptions relay_only;
    relay_only.turn_servers.push_back(turn.record());
    relay_only.force_relay = true;
    measure_link_set_up(state, relay_only);
}
BENCHMARK(BM_RelayLinkSetUp)->Unit(benchmark::kMillisecond)->UseRealTime();

// One datagram of the given size to a peer that sends it back from its receive callback.
void BM_DatagramRoundTrip(benchmark::State& state) {
    if (skipped_outside_loopback(state)) {
        return;
    }
    AgentProbe first;
    ProbeOptions echoing;
    echoing.echo_datagrams = true;
    AgentProbe second(echoing);
    if (!juice_test::link(first, second, deadline_in(link_timeout)).empty()) {
        state.SkipWithError("the link did not complete");
        return;
    }
    const std::string payload(static_cast<std::size_t>(state.range(0)), 'q');
    std::size_t sent = 0;
    for (auto _ : state) {
        if (first.send(payload) != JUICE_ERR_SUCCESS || !first.wait_for_datagrams(++sent, deadline_in(link_timeout))) {
            state.SkipWithError("datagram lost");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * 2);
}
BENCHMARK(BM_DatagramRoundTrip)->Arg(64)->Arg(1200)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
