// Link set-up time over host candidates and through a loopback coturn, and the datagram round trip
// of a completed link. Run through scripts/in-loopback-netns.sh: libnice leaves loopback out while
// other interfaces exist.
#include "agent_probe.hpp"
#include "benchmark_support.hpp"
#include "turn_server.hpp"

#include <benchmark/benchmark.h>

#include <optional>
#include <string>

namespace {

using juice_test::AgentProbe;
using juice_test::Clock;
using juice_test::deadline_in;
using juice_test::link_timeout;
using juice_test::LinkSetUpPhases;
using juice_test::ProbeOptions;
using juice_test::skipped_outside_loopback;
using juice_test::TurnServer;

// Times one link from the creation of both agents to both reporting completed; the phases go
// into counters: gathering (both descriptions ready) and checks (descriptions applied to completed).
void measure_link_set_up(benchmark::State &state, const ProbeOptions &options) {
    LinkSetUpPhases phases;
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
        phases.add(started, gathered, Clock::now());

        state.PauseTiming(); // closing (relay deallocation included) is not set-up
        first.reset();
        second.reset();
        state.ResumeTiming();
    }
    phases.report(state);
}

void BM_HostLinkSetUp(benchmark::State &state) {
    if (skipped_outside_loopback(state)) {
        return;
    }
    measure_link_set_up(state, ProbeOptions{});
}
BENCHMARK(BM_HostLinkSetUp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RelayLinkSetUp(benchmark::State &state) {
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
void BM_DatagramRoundTrip(benchmark::State &state) {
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
    const std::string payload = juice_test::round_trip_payload(state);
    std::size_t sent = 0;
    for (auto _ : state) {
        if (first.send(payload) != JUICE_ERR_SUCCESS || !first.wait_for_datagrams(++sent, deadline_in(link_timeout))) {
            state.SkipWithError("datagram lost");
            break;
        }
    }
    juice_test::count_round_trip_bytes(state);
}
BENCHMARK(BM_DatagramRoundTrip)->Arg(64)->Arg(1200)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
