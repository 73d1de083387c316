// A game client's frame while a peer floods it: this process (Alice: the library in the stand-in
// engine, with the jewel monitor observing the gold and score messages) linked over real ICE on
// loopback to a test peer in another process (Bob) that sends scores as fast as it can. Alice's
// monitor applies five messages a frame, so its inbox stays full and every message beyond it is
// dropped on her incoming thread. Run inside a loopback-only network namespace:
//   scripts/in-loopback-netns.sh build/<dir>/tests/game/quillmoor_game_flood_benchmarks
#include "class_registration.hpp"
#include "linked_benchmark_main.hpp"
#include "loopback_network.hpp"
#include "peer_process.hpp"
#include "peer_side.hpp"

#include "assets/consumables/gold.h"
#include "autoload/game_sync_coordinator.h"
#include "network_event_monitors/gold_manager.h"

#include <benchmark/benchmark.h>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_standin/engine_host.hpp>
#include <spdlog/spdlog.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

namespace {

using test_support::PeerProcess;
using Clock = PeerProcess::Clock;

constexpr std::int64_t ALICE = 11;
constexpr std::int64_t BOB = 22;
constexpr std::int64_t ICE_REQUEST = 6101;
constexpr std::chrono::seconds LINK_LIMIT{30};
constexpr std::chrono::seconds FLOOD_LIMIT{60};
// Scores Bob queues at once: enough to fill the inbox many times over, and each batch goes out
// within a fraction of a second.
constexpr int FLOOD_BATCH = 50000;
constexpr std::chrono::milliseconds TOP_UP_PERIOD{50};
constexpr std::chrono::microseconds FRAME_PERIOD{1'000'000 / 60};
// An inbox this close to its bound is full: a frame takes five, the flood puts them back.
constexpr std::size_t FULL_MARGIN = static_cast<std::size_t>(GoldManager::MAX_MESSAGES_PER_FRAME);

// Alice in this process with the jewel monitor, Bob in his own, and the link between them.
class FloodedLink {
public:
    explicit FloodedLink(const std::filesystem::path &bob_log)
        : alice({ALICE, {BOB}, ICE_REQUEST}, QUILLMOOR_GAME_PROJECT_DIR),
          bob(QUILLMOOR_COORDINATOR_PEER_PATH, BOB, ALICE, ICE_REQUEST, QUILLMOOR_GAME_PROJECT_DIR, bob_log) {
        test_support::register_classes<Gold, GoldManager>();
    }

    // Plays the sync server between the two sides; empty on success.
    std::string connect() {
        const std::string failure = test_support::link_with_peer_process(alice, ALICE, bob, BOB,
                                                                         Clock::now() + LINK_LIMIT, [this] { frame(); });
        if (!failure.empty()) {
            return failure;
        }
        alice.start_game();
        join_jewel_monitor();
        return {};
    }

    // One engine iteration; the pause lets the agents' threads run between frames as a 60 Hz
    // loop would, without being timed.
    void frame() {
        alice.iterate();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }

    [[nodiscard]] std::size_t waiting() const { return jewels->get_queued_message_count(); }

    // Frames until the inbox holds nothing for a while, so the next run starts on an idle link.
    bool drain() {
        const Clock::time_point deadline = Clock::now() + FLOOD_LIMIT;
        Clock::time_point quiet_since = Clock::now();
        while (Clock::now() < deadline) {
            frame();
            if (waiting() != 0) {
                quiet_since = Clock::now();
            } else if (Clock::now() - quiet_since > std::chrono::milliseconds(500)) {
                return true;
            }
        }
        return false;
    }

    [[nodiscard]] bool inbox_full() const { return waiting() + FULL_MARGIN >= GoldManager::MAX_QUEUED_MESSAGES; }

    // Bob queues a batch of scores at once; his broadcast thread sends them as fast as the link
    // takes them. True once Alice's inbox is full.
    bool start_flood() {
        const std::size_t from = bob.line_count();
        top_up();
        if (!bob.wait_for_prefix("SENT", Clock::now() + LINK_LIMIT, from)) {
            return false;
        }
        const Clock::time_point deadline = Clock::now() + LINK_LIMIT;
        while (!inbox_full() && Clock::now() < deadline) {
            frame();
        }
        return inbox_full();
    }

    // Another batch once Bob's last one has had time to go out: the flood goes on, yet his queue
    // stays short.
    void keep_flooding() {
        if (!inbox_full() && Clock::now() - last_batch > TOP_UP_PERIOD) {
            top_up();
        }
    }

    void finish() {
        bob.send("QUIT");
        bob.wait_for_exit(Clock::now() + LINK_LIMIT);
    }

    PeerSide alice;
    PeerProcess bob;

private:
    void top_up() {
        bob.send("SEND " + std::to_string(FLOOD_BATCH));
        last_batch = Clock::now();
    }

    // The jewel monitor of a game screen, in place of the probe as the observer of scores.
    void join_jewel_monitor() {
        jewels = memnew(GoldManager);
        jewels->set_name("GoldManager");
        auto *label = memnew(godot::Label);
        label->set_name(GoldManager::GOLD_LABEL_NAME);
        jewels->add_child(label);
        auto *container = memnew(godot::Node3D);
        container->set_name(GoldManager::GOLD_CONTAINER_NAME);
        jewels->add_child(container);
        godot::standin::EngineHost::get().get_tree()->get_root()->add_child(jewels);
        alice.coordinator()->unregister_observer(alice.probe());
        alice.coordinator()->register_observer(jewels);
    }

    GoldManager *jewels = nullptr;
    Clock::time_point last_batch;
};

FloodedLink *flooded_link = nullptr;

// One engine frame of Alice's, 60 a second, her jewel monitor observing the link: on an idle link,
// and with Bob flooding it, the frames that began with the monitor's inbox full counted in
// `full_inbox_frames` (a share of all).
void BM_FrameUnderAFlood(benchmark::State &state) {
    const bool flooded = state.range(0) == 1;
    if (!flooded_link->drain() || (flooded && !flooded_link->start_flood())) {
        state.SkipWithError("the link did not settle, or the flood did not fill the inbox");
        return;
    }
    std::int64_t full_inbox_frames = 0;
    for (auto _ : state) {
        if (flooded) {
            flooded_link->keep_flooding();
        }
        if (flooded_link->inbox_full()) {
            ++full_inbox_frames;
        }
        const Clock::time_point start = Clock::now();
        flooded_link->alice.iterate();
        const Clock::duration took = Clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(took).count());
        // The rest of the frame at 60 per second, as the game runs: the flood goes on meanwhile.
        std::this_thread::sleep_until(start + FRAME_PERIOD);
    }
    state.counters["full_inbox_frames"] =
        benchmark::Counter(static_cast<double>(full_inbox_frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameUnderAFlood)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"flooded"})
    ->Iterations(300)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    return test_support::run_benchmarks_over_a_link(argc, argv, "quillmoor-flood-bob", spdlog::level::err, flooded_link);
}
