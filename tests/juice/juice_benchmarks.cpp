// Link set-up time through JuiceManager (host candidates, and through a loopback coturn) and the
// datagram round trip of a connected link. Run through scripts/in-loopback-netns.sh: libnice
// leaves loopback out while other interfaces exist.
#include "benchmark_support.hpp"
#include "link_peer.hpp"
#include "turn_server.hpp"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using juice_link::CandidateFilter;
using juice_link::LinkPeer;
using juice_test::Clock;
using juice_test::deadline_in;
using juice_test::link_timeout;
using juice_test::LinkSetUpPhases;
using juice_test::skipped_outside_loopback;

constexpr std::int64_t ALICE = 11;
constexpr std::int64_t BOB = 22;
constexpr const char *TURN_PASSWORD = "relay-password-for-the-quillmoor-benchmarks-012345";

// One link per iteration, from both create_stream calls to both sides reporting CONNECTED; the
// phases go into counters: gathering (both descriptions ready) and checks (applied to connected).
void measure_link_set_up(benchmark::State &state, const std::vector<ICEOptions::TurnServer> &turn_servers,
                         CandidateFilter filter) {
    LinkSetUpPhases phases;
    std::int64_t request_id = 1;
    for (auto _ : state) {
        auto alice = std::make_unique<LinkPeer>(ALICE);
        auto bob = std::make_unique<LinkPeer>(BOB);
        const auto started = Clock::now();
        const auto deadline = deadline_in(link_timeout);
        ++request_id;
        if (!alice->manager().create_stream(juice_link::stream_options(request_id, BOB, turn_servers)) ||
            !bob->manager().create_stream(juice_link::stream_options(request_id, ALICE, turn_servers)) ||
            !alice->wait_for_gathering(BOB, deadline) || !bob->wait_for_gathering(ALICE, deadline)) {
            state.SkipWithError("gathering failed");
            break;
        }
        const auto gathered = Clock::now();
        const std::optional<std::string> alice_sdp = alice->manager().get_ice_sdp_string(BOB);
        const std::optional<std::string> bob_sdp = bob->manager().get_ice_sdp_string(ALICE);
        const auto relayed = [filter](const std::string &sdp) {
            return filter == CandidateFilter::RELAYED_ONLY ? juice_link::without_host_candidates(sdp) : sdp;
        };
        if (!alice_sdp || !bob_sdp || !alice->manager().connect_ice_player(BOB, relayed(*bob_sdp).c_str()) ||
            !bob->manager().connect_ice_player(ALICE, relayed(*alice_sdp).c_str()) ||
            !alice->wait_for_state(BOB, ICEConnectionState::CONNECTED, deadline) ||
            !bob->wait_for_state(ALICE, ICEConnectionState::CONNECTED, deadline)) {
            state.SkipWithError("the link did not connect");
            break;
        }
        phases.add(started, gathered, Clock::now());

        state.PauseTiming(); // closing (relay deallocation included) is not set-up
        alice.reset();
        bob.reset();
        state.ResumeTiming();
    }
    phases.report(state);
}

void BM_HostLinkSetUp(benchmark::State &state) {
    if (skipped_outside_loopback(state)) {
        return;
    }
    measure_link_set_up(state, {}, CandidateFilter::ALL);
}
BENCHMARK(BM_HostLinkSetUp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RelayLinkSetUp(benchmark::State &state) {
    if (skipped_outside_loopback(state)) {
        return;
    }
    const juice_test::TurnServer turn(TURN_PASSWORD);
    measure_link_set_up(state, {{"127.0.0.1", turn.port(), juice_test::TurnServer::username, TURN_PASSWORD}},
                        CandidateFilter::RELAYED_ONLY);
}
BENCHMARK(BM_RelayLinkSetUp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// One datagram from Alice to Bob and back. A callback must not call the transport, so Bob's
// echo is sent by a thread of its own, as the coordinator's broadcast thread would.
void measure_round_trip(benchmark::State &state, const std::vector<ICEOptions::TurnServer> &turn_servers,
                        CandidateFilter filter) {
    LinkPeer alice(ALICE);
    LinkPeer bob(BOB);
    if (const std::string failure = juice_link::connect(alice, bob, 1, turn_servers, filter, deadline_in(link_timeout));
        !failure.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    std::atomic<bool> echoing{true};
    std::thread echo([&] {
        std::size_t seen = 0;
        while (echoing.load()) {
            std::optional<juice_link::Datagram> received =
                bob.wait_for_datagram_after(seen, Clock::now() + std::chrono::milliseconds(100));
            if (received) {
                ++seen;
                bob.manager().broadcast(juice_link::as_message(received->bytes));
            }
        }
    });
    std::string payload = juice_test::round_trip_payload(state);
    std::size_t answered = 0;
    for (auto _ : state) {
        alice.manager().broadcast(juice_link::as_message(payload));
        if (!alice.wait_for_datagram_after(answered, deadline_in(link_timeout))) {
            state.SkipWithError("no echo");
            break;
        }
        ++answered;
    }
    echoing = false;
    echo.join();
    juice_test::count_round_trip_bytes(state);
}

void BM_HostRoundTrip(benchmark::State &state) {
    if (skipped_outside_loopback(state)) {
        return;
    }
    measure_round_trip(state, {}, CandidateFilter::ALL);
}
BENCHMARK(BM_HostRoundTrip)->Arg(64)->Arg(1200)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_RelayRoundTrip(benchmark::State &state) {
    if (skipped_outside_loopback(state)) {
        return;
    }
    const juice_test::TurnServer turn(TURN_PASSWORD);
    measure_round_trip(state, {{"127.0.0.1", turn.port(), juice_test::TurnServer::username, TURN_PASSWORD}},
                       CandidateFilter::RELAYED_ONLY);
}
BENCHMARK(BM_RelayRoundTrip)->Arg(64)->Arg(1200)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

// The transport's log lines go to the console in the game; here they would only bury the results.
int main(int argc, char **argv) {
    spdlog::set_level(spdlog::level::off);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
