// The main thread's cost of a running game in one process (the library in the stand-in engine,
// the project's scenes): the lobby owner's sync tick, a peer applying the owner's enemy snapshot,
// and one physics frame of a busy game. Not run by ctest: run
//   build/<dir>/tests/heartbeat/quillmoor_gameplay_benchmarks
// (the release preset gives the figures worth quoting).
#include "class_registration.hpp"
#include "game_global_nodes.hpp"
#include "support/loopback_sync_server.hpp"

#include "assets/characters/roman_soldier.h"
#include "assets/combat/orbiter.h"
#include "assets/combat/falling_spear.h"
#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
#include "autoload/game_session_data.h"
#include "autoload/game_sync_coordinator.h"
#include "autoload/sync_manager.h"
#include "control/damage_indicator.h"
#include "control/primary_combat_button.h"
#include "control/touch_event_listener.h"
#include "control/touch_screen_interface.h"
#include "multiplayer/events/enemy_location.h"
#include "multiplayer/events/enemy_locations_event.h"
#include "multiplayer/events/incoming_message.h"
#include "network_event_monitors/enemy_manager.h"
#include "network_event_monitors/falling_spears_manager.h"
#include "network_event_monitors/functional_game_message_bus.h"
#include "network_event_monitors/gold_manager.h"
#include "network_event_monitors/heartbeat_manager.h"
#include "screens/game_over_screen.h"
#include "screens/game_screen.h"
#include "screens/loading_screen.h"
#include "screens/mic_toggle.h"

#include <benchmark/benchmark.h>
#include <flatbuffers/flatbuffers.h>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/packed_scene.hpp>
#include <godot_cpp/classes/resource_loader.hpp>
#include <godot_cpp/classes/scene_tree.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/core/math.hpp>
#include <godot_standin/project.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <spdlog/spdlog.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace godot;
using Clock = std::chrono::steady_clock;

constexpr std::int64_t PLAYERS[] = {1, 2, 3, 4};
constexpr int ENEMIES = 100;
constexpr int SPEARS = 20;
constexpr int JEWELS = 20;
constexpr double PHYSICS_TICK = 1.0 / 60.0;

// On a ring around the soldiers, so that nothing touches in the first seconds.
Vector3 ring_position(int index, int count, float radius) {
    const float angle = static_cast<float>(Math_TAU) * static_cast<float>(index) / static_cast<float>(count);
    return {radius * std::cos(angle), 0.5F, radius * std::sin(angle)};
}

// Points the engine at the game project before the engine starts: the soldier reads the project's
// input actions, which the engine loads when it starts.
struct ProjectFolderFirst {
    ProjectFolderFirst() { godot::standin::ProjectFolder::set_current(QUILLMOOR_GAME_PROJECT_DIR); }
};

// A four-player online game on the game screen, started as a switch starts it (the monitors
// registered and the bus filled before their ready steps, then one soldier per player on the spawn
// points), its server connection held open by a local server. The level's timers are stopped: the
// benchmarks place every enemy and spear themselves and run the sync tick themselves.
class Game : private ProjectFolderFirst {
public:
    explicit Game(std::int64_t local_player) {
        test_support::register_runtime_classes<SyncManager>();
        test_support::register_classes<TouchEventListener, PrimaryCombatButton, TouchScreenInterface, DamageIndicator,
                                       RomanSoldier, Gold, Orbiter, Enemy, FallingSpear, EnemyManager, GoldManager,
                                       FallingSpearsManager, HeartbeatManager, MicToggle, LoadingScreen, GameOverScreen,
                                       GameScreen>();
        const test_support::GameGlobalNodes nodes = test_support::boot_game_global_nodes(engine);
        session = nodes.session;
        coordinator = nodes.coordinator;
        coordinator->get_node<Timer>(GameSyncCoordinator::SYNC_TIMER_NAME)->stop();
        test_support::fill_game_session(session, local_player, {std::begin(PLAYERS), std::end(PLAYERS)}, PLAYERS[0]);
        connect_sync();
        const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load(GameScreen::SCENE_PATH);
        screen = engine.add_to_root(Object::cast_to<GameScreen>(scene->instantiate()));
        engine.tree()->set_current_scene(screen);
        enemies = screen->get_enemy_manager();
        gold = screen->get_gold_manager();
        spears = screen->get_falling_spears_manager();
        for (const auto &[monitor, timer] :
             {std::pair<Node *, const char *>{enemies, EnemyManager::ENEMY_SPAWN_TIMER_NAME},
              {spears, FallingSpearsManager::SPEAR_SPAWN_TIMER_NAME},
              {screen->get_heartbeat_manager(), HeartbeatManager::HEARTBEAT_TIMER_NAME},
              {screen, GameScreen::GAME_OVER_TIMER_NAME}}) {
            monitor->get_node<Timer>(timer)->stop();
        }
    }

    ~Game() {
        engine.shutdown();
        godot::standin::ProjectFolder::clear();
    }

    Game(const Game &) = delete;
    Game &operator=(const Game &) = delete;

    // The lobby owner's enemies, each chasing one of the soldiers.
    void spawn_enemies(int count) {
        Node *container = enemies->get_node<Node>(EnemyManager::ENEMY_CONTAINER_NAME);
        for (int index = 0; index < count; ++index) {
            Enemy *enemy = enemies->create_enemy(static_cast<std::uint32_t>(index % 3));
            enemy->set_target_player(
                screen->get_message_bus().get_player_with_id(PLAYERS[index % 4]).value_or(nullptr));
            enemy->assign_random_name();
            container->add_child(enemy);
            enemy->set_global_position(ring_position(index, count, 30.0F));
        }
    }

    // Spears high above the first enemies, falling onto them.
    void drop_spears(int count) {
        const Ref<PackedScene> scene = ResourceLoader::get_singleton()->load(FallingSpear::SCENE_PATH);
        Node *container = spears->get_node<Node>(FallingSpearsManager::SPEARS_CONTAINER_NAME);
        Node *enemy_container = enemies->get_node<Node>(EnemyManager::ENEMY_CONTAINER_NAME);
        for (int index = 0; index < count; ++index) {
            auto *enemy = Object::cast_to<Enemy>(enemy_container->get_child(index));
            auto *spear = Object::cast_to<FallingSpear>(scene->instantiate());
            spear->auto_assign_id()->set_target_enemy(enemy);
            container->add_child(spear);
            spear->set_global_position(enemy->get_global_position() + Vector3(0, FallingSpearsManager::DROP_HEIGHT, 0));
        }
    }

    void drop_jewels(int count) {
        for (int index = 0; index < count; ++index) {
            gold->create_gold(100'000 + index, ring_position(index, count, 10.0F));
        }
    }

    [[nodiscard]] RomanSoldier *local_soldier() const { return screen->get_soldiers().get_local_player(); }

    godot::standin::testing::EngineFixture engine;
    GameSessionData *session = nullptr;
    GameSyncCoordinator *coordinator = nullptr;
    GameScreen *screen = nullptr;
    EnemyManager *enemies = nullptr;
    GoldManager *gold = nullptr;
    FallingSpearsManager *spears = nullptr;

private:
    // An online game without its server connection would end at once.
    void connect_sync() {
        auto *sync = memnew(SyncManager);
        sync->set_name("SyncManager");
        engine.add_to_root(sync);
        server.connect(sync);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds{10};
        while (!sync->is_connected() && Clock::now() < deadline) {
            engine.process_frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds{1});
        }
    }

    test_support::LoopbackSyncServer server;
};

std::size_t serialised_size(const game_events::GameEvent &event) {
    flatbuffers::FlatBufferBuilder builder;
    return event.serialise(builder).second;
}

// The lobby owner's sync tick with 4 soldiers and 100 enemies: the main thread asks every
// registered node whether it sends and gathers the states of those that do (the local soldier's
// and the enemy snapshot), queuing them for the broadcast thread. Counted: the bytes those states
// take on the wire.
void BM_OwnerSyncTick(benchmark::State &state) {
    Game game(PLAYERS[0]);
    game.spawn_enemies(ENEMIES);
    game.engine.physics_ticks(1, PHYSICS_TICK);

    const std::size_t snapshot_bytes = serialised_size(*game.enemies->serialise_state());
    const std::size_t soldier_bytes = serialised_size(*game.local_soldier()->serialise_state());
    for (auto _ : state) {
        game.coordinator->queue_outgoing_game_events_from_syncable_nodes();
    }
    state.counters["snapshot_bytes"] = static_cast<double>(snapshot_bytes);
    state.counters["bytes_per_tick"] = static_cast<double>(snapshot_bytes + soldier_bytes);
}
// Bounded: each tick queues a snapshot for the broadcast thread, which this loop does not wait for.
BENCHMARK(BM_OwnerSyncTick)->Iterations(2000)->Repetitions(5)->Unit(benchmark::kMicrosecond);

// A peer that does not own the lobby applies one 100-enemy snapshot from the owner, on the main
// thread (the inbox drained by the frame step). "first" makes every enemy; "update" moves the
// enemies it already holds. The message's copy and verification belong to the incoming thread
// and are not timed.
void BM_ApplyEnemySnapshot(benchmark::State &state) {
    const bool first = state.range(0) == 1;
    Game game(PLAYERS[1]);
    std::vector<game_events::EnemyLocation> locations;
    for (int index = 0; index < ENEMIES; ++index) {
        game_events::EnemyLocation location(index + 1);
        location.set_type(static_cast<std::uint32_t>(index % 3))
            .set_is_alive(true)
            .set_target_player_id(PLAYERS[index % 4])
            .set_position(ring_position(index, ENEMIES, 30.0F));
        locations.push_back(location);
    }
    flatbuffers::FlatBufferBuilder builder;
    const game_events::SerialisedMessage bytes =
        game_events::EnemyLocationsEvent(std::move(locations)).serialise(builder);
    const std::string_view datagram(reinterpret_cast<const char *>(bytes.first), bytes.second);
    const auto apply = [&] {
        IncomingMessage message(PLAYERS[0], 1, datagram);
        message.deserialise();
        game.enemies->unsafe_process_network_event(std::move(message));
        const Clock::time_point start = Clock::now();
        game.enemies->process_network_events(0.0);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    Node *container = game.enemies->get_node<Node>(EnemyManager::ENEMY_CONTAINER_NAME);
    if (!first) {
        apply();
    }
    for (auto _ : state) {
        if (first) {
            for (int index = container->get_child_count() - 1; index >= 0; --index) {
                Node *enemy = container->get_child(index);
                container->remove_child(enemy);
                memdelete(enemy);
            }
        }
        state.SetIterationTime(apply());
    }
    state.counters["enemies"] = static_cast<double>(container->get_child_count());
    state.counters["snapshot_bytes"] = static_cast<double>(bytes.second);
}
BENCHMARK(BM_ApplyEnemySnapshot)->Arg(0)->Arg(1)->ArgNames({"first"})->UseManualTime()->Unit(benchmark::kMicrosecond);

// One physics frame (every node's physics step and the physics server's) of a game with 100
// enemies chasing 4 soldiers, 20 spears falling onto enemies and 20 jewels on the ground. Each
// repetition is a fresh game's first second, before the spears land.
void BM_PhysicsFrame(benchmark::State &state) {
    Game game(PLAYERS[0]);
    game.spawn_enemies(ENEMIES);
    game.drop_spears(SPEARS);
    game.drop_jewels(JEWELS);
    for (auto _ : state) {
        game.engine.physics_ticks(1, PHYSICS_TICK);
    }
}
BENCHMARK(BM_PhysicsFrame)->Iterations(60)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    test_support::LoopbackSyncServer::trust();
    benchmark::Initialize(&argc, argv);
    // Standard output is the benchmark's. The game has no linked peer, so every broadcast would log
    // that it found no agent: only critical lines are let through.
    spdlog::set_level(spdlog::level::critical);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
