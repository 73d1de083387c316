// The coordinator's paths at full speed, between this process (Alice: the library in the
// stand-in engine) and a test peer in another process (Bob), linked over real ICE on loopback.
// Run inside a loopback-only network namespace:
//   scripts/in-loopback-netns.sh build/<dir>/tests/coordinator/quillmoor_coordinator_benchmarks
//
// Times are taken from the steady clock, which the two processes share (CLOCK_MONOTONIC): a
// gold message carries its send time, and Bob notes when his observer's handler got it.
#include "linked_benchmark_main.hpp"
#include "loopback_network.hpp"
#include "peer_process.hpp"
#include "peer_side.hpp"

#include "autoload/game_sync_coordinator.h"
#include "multiplayer/events/enemy_location.h"
#include "multiplayer/events/enemy_locations_event.h"
#include "multiplayer/events/gold_collected.h"
#include "multiplayer/events/player_actioned_event.h"

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using test_support::PeerProcess;
using Clock = PeerProcess::Clock;

constexpr std::int64_t ALICE = 11;
constexpr std::int64_t BOB = 22;
constexpr std::int64_t ICE_REQUEST = 6001;
constexpr std::chrono::seconds LINK_LIMIT{30};
// Datagrams lost on the way never arrive: a batch is over once nothing more came for this long.
constexpr std::chrono::milliseconds QUIET_PERIOD{300};

struct GoldProgress {
    std::uint64_t count = 0;
    std::int64_t last_arrival_ns = 0;
};

std::optional<GoldProgress> parse_gold(const std::string &line) {
    std::istringstream words(line);
    std::string word;
    GoldProgress progress;
    if (words >> word && word == "GOLD" && words >> progress.count >> progress.last_arrival_ns) {
        return progress;
    }
    return std::nullopt;
}

// Alice in this process, Bob in his own, and the link between them.
class Link {
public:
    Link(const std::filesystem::path &bob_log)
        : alice({ALICE, {BOB}, ICE_REQUEST}, QUILLMOOR_GAME_PROJECT_DIR),
          bob(QUILLMOOR_COORDINATOR_PEER_PATH, BOB, ALICE, ICE_REQUEST, QUILLMOOR_GAME_PROJECT_DIR, bob_log) {}

    // Plays the sync server between the two sides; empty on success.
    std::string connect() {
        const std::string failure =
            test_support::link_with_peer_process(alice, ALICE, bob, BOB, Clock::now() + LINK_LIMIT, [this] {
                alice.iterate();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            });
        if (!failure.empty()) {
            return failure;
        }
        alice.start_game();
        bob.send("QUIET");
        return {};
    }

    // Bob's gold count back to zero.
    void reset_bob() {
        const std::size_t from = bob.line_count();
        bob.send("RESET");
        bob.wait_for_prefix("RESET", Clock::now() + LINK_LIMIT, from);
        gold_lines_seen = bob.line_count();
    }

    // Bob's last report once his count reached `count`, or once it stopped moving.
    GoldProgress wait_for_gold(std::uint64_t count) {
        GoldProgress latest;
        Clock::time_point last_change = Clock::now();
        while (latest.count < count && Clock::now() - last_change < QUIET_PERIOD) {
            const std::vector<std::string> lines = bob.lines();
            for (; gold_lines_seen < lines.size(); ++gold_lines_seen) {
                if (const std::optional<GoldProgress> progress = parse_gold(lines[gold_lines_seen])) {
                    latest = *progress;
                    last_change = Clock::now();
                }
            }
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        return latest;
    }

    std::optional<std::string> bob_stats() {
        const std::size_t from = bob.line_count();
        bob.send("STATS");
        return bob.wait_for_prefix("STATS ", Clock::now() + LINK_LIMIT, from);
    }

    void finish() {
        bob.send("QUIT");
        bob.wait_for_exit(Clock::now() + LINK_LIMIT);
    }

    PeerSide alice;
    PeerProcess bob;
    std::size_t gold_lines_seen = 0;
};

Link *peers = nullptr;

std::unique_ptr<game_events::GameEvent> gold_stamped_now() {
    return std::make_unique<game_events::GoldCollected>(LatencyRecorder::now_ns());
}

// Events per second from send_nat_message on Alice's side to the observer's handler on Bob's:
// serialised and broadcast on Alice's broadcast thread, carried by the link, copied on Bob's agent
// thread, verified and routed on his incoming thread. A batch's time runs from its first send
// to the last arrival.
void BM_EventsThroughTheLink(benchmark::State &state) {
    const auto batch = static_cast<std::uint64_t>(state.range(0));
    std::uint64_t delivered = 0;
    std::uint64_t lost = 0;
    for (auto _ : state) {
        peers->reset_bob();
        const std::int64_t first_send_ns = LatencyRecorder::now_ns();
        for (std::uint64_t index = 0; index < batch; ++index) {
            peers->alice.coordinator()->send_nat_message(gold_stamped_now());
        }
        const GoldProgress progress = peers->wait_for_gold(batch);
        delivered += progress.count;
        lost += batch - progress.count;
        state.SetIterationTime(static_cast<double>(progress.last_arrival_ns - first_send_ns) * 1e-9);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(delivered));
    // Datagrams the receiving side's socket had no room for: UDP neither waits nor resends.
    state.counters["lost_per_batch"] =
        benchmark::Counter(static_cast<double>(lost), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EventsThroughTheLink)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// One event at a time, the link otherwise idle: the delay from send_nat_message to the
// observer's handler on the other side, as Bob measured it for every event.
void BM_SendToObserverLatency(benchmark::State &state) {
    peers->reset_bob();
    std::uint64_t sent = 0;
    for (auto _ : state) {
        const std::int64_t send_ns = LatencyRecorder::now_ns();
        peers->alice.coordinator()->send_nat_message(std::make_unique<game_events::GoldCollected>(send_ns));
        ++sent;
        const GoldProgress progress = peers->wait_for_gold(sent);
        state.SetIterationTime(static_cast<double>(progress.last_arrival_ns - send_ns) * 1e-9);
        // Arrivals are apart, so each one is a lone event on an idle link.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    const std::optional<std::string> stats = peers->bob_stats();
    std::istringstream words(stats.value_or(""));
    std::string word;
    std::uint64_t count = 0;
    std::int64_t median_ns = 0;
    std::int64_t p99_ns = 0;
    words >> word >> count >> median_ns >> p99_ns;
    state.counters["median_us"] = static_cast<double>(median_ns) / 1e3;
    state.counters["p99_us"] = static_cast<double>(p99_ns) / 1e3;
    state.counters["samples"] = static_cast<double>(count);
}
BENCHMARK(BM_SendToObserverLatency)->Iterations(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// An event that counts its serialisations, so the benchmark knows when the broadcast thread has
// caught up with a tick.
class CountedEvent : public game_events::GameEvent {
public:
    CountedEvent(std::unique_ptr<game_events::GameEvent> &&event, std::atomic<std::uint64_t> &serialised)
        : inner(std::move(event)), serialisations(serialised) {}

    game_events::SerialisedMessage serialise(flatbuffers::FlatBufferBuilder &builder) const override {
        const game_events::SerialisedMessage message = inner->serialise(builder);
        serialisations.fetch_add(1);
        return message;
    }

private:
    std::unique_ptr<game_events::GameEvent> inner;
    std::atomic<std::uint64_t> &serialisations;
};

std::atomic<std::uint64_t> serialised_events{0};

// A soldier, an enemy or the enemy monitor as the sync tick sees them.
class StubNode : public NetworkSyncableNode {
public:
    enum class Kind { SOLDIER, ENEMY, ENEMY_MONITOR };

    StubNode(Kind node_kind, bool enabled) : kind(node_kind), sends(enabled) {}

    bool is_serialisation_enabled_for_this_instance() const override { return sends; }

    std::unique_ptr<game_events::GameEvent> serialise_state() const override {
        if (kind == Kind::ENEMY_MONITOR) {
            std::vector<game_events::EnemyLocation> enemies;
            for (std::int64_t id = 1; id <= 100; ++id) {
                game_events::EnemyLocation enemy(id);
                enemy.set_type(1).set_is_alive(true).set_target_player_id(ALICE);
                enemies.push_back(enemy);
            }
            auto snapshot = std::make_unique<game_events::EnemyLocationsEvent>(std::move(enemies));
            return std::make_unique<CountedEvent>(std::move(snapshot), serialised_events);
        }
        auto state = std::make_unique<game_events::PlayerActionedEvent>();
        state->set_position(godot::Vector3(1.0F, 2.0F, 3.0F)).set_velocity(godot::Vector3(0.5F, 0.0F, 0.5F));
        return std::make_unique<CountedEvent>(std::move(state), serialised_events);
    }

private:
    Kind kind;
    bool sends;
};

// The main thread's cost of one sync tick with 4 soldiers and 100 enemies registered. Timed is
// the tick alone; between ticks the broadcast thread sends everything the tick queued.
void BM_SyncTick(benchmark::State &state) {
    const bool as_in_a_game = state.range(0) == 1;
    std::vector<std::unique_ptr<StubNode>> nodes;
    for (int soldier = 0; soldier < 4; ++soldier) {
        // In a game only the local soldier sends its state.
        nodes.push_back(std::make_unique<StubNode>(StubNode::Kind::SOLDIER, !as_in_a_game || soldier == 0));
    }
    for (int enemy = 0; enemy < 100; ++enemy) {
        // Enemies send one-off events only; the monitor sends them all in one snapshot.
        nodes.push_back(std::make_unique<StubNode>(StubNode::Kind::ENEMY, !as_in_a_game));
    }
    if (as_in_a_game) {
        nodes.push_back(std::make_unique<StubNode>(StubNode::Kind::ENEMY_MONITOR, true));
    }
    GameSyncCoordinator *coordinator = peers->alice.coordinator();
    for (const auto &node : nodes) {
        coordinator->register_sync(node.get());
    }
    std::uint64_t queued = serialised_events.load();
    const std::uint64_t per_tick = as_in_a_game ? 2 : 104;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        coordinator->queue_outgoing_game_events_from_syncable_nodes();
        const Clock::time_point end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        queued += per_tick;
        while (serialised_events.load() < queued) {
            std::this_thread::yield();
        }
    }
    for (const auto &node : nodes) {
        coordinator->unregister_sync(node.get());
    }
    state.counters["events_per_tick"] = static_cast<double>(per_tick);
}
BENCHMARK(BM_SyncTick)->Arg(0)->Arg(1)->ArgNames({"as_in_a_game"})->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return test_support::run_benchmarks_over_a_link(argc, argv, "quillmoor-benchmark-bob", spdlog::level::warn, peers);
}
