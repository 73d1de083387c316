// A game in one process, wired as the game screen wires it: the level's monitors are registered
// and given the filled message bus before their ready steps (a monitor asking an empty bus would
// throw), one soldier per session player stands at its spawn point, an offline game is played
// through the input actions, departures remove soldiers, and leaving the tree undoes the
// registrations.
#include "class_registration.hpp"
#include "game_wiring.hpp"
#include "gameplay_fixture.hpp"
#include "received_event.hpp"

#include "assets/characters/roman_soldier.h"
#include "assets/combat/falling_spear.h"
#include "assets/combat/orbiter.h"
#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
#include "control/damage_indicator.h"
#include "control/primary_combat_button.h"
#include "control/touch_event_listener.h"
#include "control/touch_screen_interface.h"
#include "multiplayer/events/enemy_died.h"
#include "multiplayer/events/enemy_locations_event.h"
#include "multiplayer/events/falling_spear_spawned.h"
#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/gold_collected.h"
#include "multiplayer/events/gold_spawned.h"
#include "multiplayer/events/heartbeat_event.h"
#include "multiplayer/events/heartbeat_player_disconnected.h"
#include "multiplayer/events/player_actioned_event.h"
#include "network_event_monitors/enemy_manager.h"
#include "network_event_monitors/falling_spears_manager.h"
#include "network_event_monitors/functional_game_message_bus.h"
#include "network_event_monitors/gold_manager.h"
#include "network_event_monitors/heartbeat_manager.h"
#include "util/gd_util.h"

#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/input.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_cpp/classes/window.hpp>
#include <godot_standin/input_actions.hpp>
#include <godot_standin/project.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace godot;

namespace {

// Takes whatever kind nobody observes, and counts what reaches it.
class CountingObserver : public NetworkMessageObserver {
public:
    [[nodiscard]] std::unordered_set<flatice::GAME_MESSAGE_TYPE> get_observed_events() const override { return kinds; }
    void unsafe_process_network_event(IncomingMessage &&message) override {
        received.push_back(message.get_message()->message_type());
    }

    std::unordered_set<flatice::GAME_MESSAGE_TYPE> kinds;
    std::vector<flatice::GAME_MESSAGE_TYPE> received;
};

class GameWiringTest : public test_support::GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        test_support::register_classes<DamageIndicator, TouchEventListener, TouchScreenInterface, PrimaryCombatButton,
                                       RomanSoldier, Gold, FallingSpear, Orbiter, Enemy, EnemyManager, GoldManager,
                                       FallingSpearsManager, HeartbeatManager, GameWiring>();
        // The engine started before the project folder was set: the project's actions now.
        const std::optional<standin::ProjectConfig> config = standin::ProjectConfig::load(QUILLMOOR_GAME_PROJECT_DIR);
        ASSERT_TRUE(config.has_value());
        standin::load_input_actions(config->input_actions);
    }

    void TearDown() override {
        for (const char *action : {"ui_up", "ui_down", "ui_left", "ui_right", "primary_skill", "secondary_skill"}) {
            Input::get_singleton()->action_release(action);
        }
        GameplayTest::TearDown();
    }

    // The level under a wiring node, its timers set first, then into the tree.
    GameWiring *start_game(double enemy_period = 600.0, double spear_period = 600.0) {
        GameWiring *game = GameWiring::with_game_scene();
        if (game == nullptr) {
            ADD_FAILURE() << "no game level";
            return nullptr;
        }
        level = game->get_game_scene();
        timer("EnemyManager/EnemySpawnTimer")->set_wait_time(enemy_period);
        timer("FallingSpearsManager/SpearSpawnTimer")->set_wait_time(spear_period);
        return engine.add_to_root(game);
    }

    [[nodiscard]] Timer *timer(const char *path) const { return level->get_node<Timer>(path); }
    [[nodiscard]] Node *container(const char *path) const { return level->get_node<Node>(path); }

    template <typename T> [[nodiscard]] std::vector<T *> children_of(const Node *parent) const {
        std::vector<T *> found;
        for (int index = 0; parent != nullptr && index < parent->get_child_count(); ++index) {
            if (auto *child = Object::cast_to<T>(parent->get_child(index))) {
                found.push_back(child);
            }
        }
        return found;
    }

    [[nodiscard]] std::vector<RomanSoldier *> soldiers_in_root() const {
        return children_of<RomanSoldier>(engine.root());
    }

    // Engine iterations until the condition holds, at most `limit` of them.
    bool iterate_until(const std::function<bool()> &done, int limit) {
        for (int count = 0; count < limit; ++count) {
            if (done()) {
                return true;
            }
            engine.iterations(1);
        }
        return done();
    }

    Node *level = nullptr;
};

TEST_F(GameWiringTest, SoldiersStandAtTheirSpawnPointsAndTheMonitorsFindTheBusFilledInTheirReadySteps) {
    set_online_session(true);
    GameWiring *game = start_game();
    ASSERT_NE(game, nullptr);

    const std::vector<RomanSoldier *> soldiers = soldiers_in_root();
    ASSERT_EQ(soldiers.size(), 2U) << "one soldier per session player, in the root window";
    RomanSoldier *local = game->get_soldiers().get_local_player();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->get_player_id(), LOCAL_PLAYER);
    EXPECT_TRUE(local->is_local_authority());
    const std::optional<Node3D *> remote = game->get_soldiers().get_player_from_id(REMOTE_PLAYER);
    ASSERT_TRUE(remote.has_value());
    EXPECT_FALSE(Object::cast_to<RomanSoldier>(*remote)->is_local_authority());

    // Spawn indexes 0 and 1: the first two points, relative to "SpawnPoints".
    const auto *points = level->get_node<Node3D>("SpawnPoints");
    EXPECT_EQ(local->get_position(), Object::cast_to<Node3D>(points->get_child(0))->get_position());
    EXPECT_EQ((*remote)->get_position(), Object::cast_to<Node3D>(points->get_child(1))->get_position());
    EXPECT_EQ(local->get_player_name(), "player 101");
    EXPECT_TRUE(local->get_node<Camera3D>("Camera3D")->is_current());
    EXPECT_FALSE((*remote)->get_node<Camera3D>("Camera3D")->is_current());

    // The bus answers from the session, the registry and the enemy monitor.
    FunctionalGameMessageBus &bus = game->get_message_bus();
    EXPECT_TRUE(bus.is_lobby_owner());
    EXPECT_TRUE(bus.is_playing_online());
    EXPECT_EQ(bus.get_lobby_owner_id(), LOCAL_PLAYER);
    EXPECT_EQ(bus.get_local_player(), local);
    EXPECT_FALSE(bus.get_enemy_closest_to_point(Vector3()).has_value());
    // The heartbeat monitor's ready step saw an online game; the owner's spawn timer runs.
    const auto *latency = level->get_node<Label>("HeartbeatManager/LatencyLabel");
    EXPECT_TRUE(latency->is_visible());
    EXPECT_EQ(latency->get_text(), "Ping: 0 ms");
    EXPECT_FALSE(timer("EnemyManager/EnemySpawnTimer")->is_stopped());
    EXPECT_FALSE(timer("FallingSpearsManager/SpearSpawnTimer")->is_stopped());
    EXPECT_TRUE(game->is_registered());
}

// Spawn indexes count from 0; one beyond the level's spawn points starts at the first.
TEST_F(GameWiringTest, APlayerBeyondTheSpawnPointsStartsAtTheFirst) {
    constexpr std::int64_t FIFTH_PLAYER = 505;
    set_session(LOCAL_PLAYER, {LOCAL_PLAYER, 202, 303, 404, FIFTH_PLAYER}, LOCAL_PLAYER);
    GameWiring *game = start_game();
    ASSERT_NE(game, nullptr);
    const auto *points = level->get_node<Node3D>("SpawnPoints");
    ASSERT_EQ(points->get_child_count(), 4);
    const std::optional<Node3D *> fifth = game->get_soldiers().get_player_from_id(FIFTH_PLAYER);
    ASSERT_TRUE(fifth.has_value());
    EXPECT_EQ((*fifth)->get_position(), Object::cast_to<Node3D>(points->get_child(0))->get_position());
    EXPECT_EQ(soldiers_in_root().size(), 5U);
}

// Every kind the registry and the four monitors observe is free again once the wiring node left
// the tree: another observer takes them all and receives one message of each.
TEST_F(GameWiringTest, LeavingTheTreeUndoesTheRegistrations) {
    set_online_session(false);
    GameWiring *game = start_game();
    ASSERT_NE(game, nullptr);
    engine.iterations(2);

    CountingObserver late_observer;
    late_observer.kinds = {flatice::GAME_MESSAGE_TYPE_PLAYER_ACTIONED,
                           flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS,
                           flatice::GAME_MESSAGE_TYPE_ENEMY_DIED,
                           flatice::GAME_MESSAGE_TYPE_FALLING_SPEAR_SPAWNED,
                           flatice::GAME_MESSAGE_TYPE_GOLD_SPAWNED,
                           flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED,
                           flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED,
                           flatice::GAME_MESSAGE_TYPE_HEARTBEAT,
                           flatice::GAME_MESSAGE_TYPE_HEARTBEAT_PLAYER_DISCONNECTED};
    engine.root()->remove_child(game);
    EXPECT_FALSE(game->is_registered());
    coordinator->register_observer(late_observer);

    std::vector<std::unique_ptr<game_events::GameEvent>> events;
    events.push_back(std::make_unique<game_events::PlayerActionedEvent>());
    events.push_back(std::make_unique<game_events::EnemyLocationsEvent>(std::vector<game_events::EnemyLocation>{}));
    events.push_back(std::make_unique<game_events::EnemyDied>(1));
    events.push_back(std::make_unique<game_events::FallingSpearSpawned>(1, REMOTE_PLAYER, 1));
    events.push_back(std::make_unique<game_events::GoldSpawned>(1, Vector3()));
    events.push_back(std::make_unique<game_events::GoldCollected>(1));
    events.push_back(std::make_unique<game_events::GameScoreUpdated>(5));
    events.push_back(std::make_unique<game_events::HeartbeatEvent>(REMOTE_PLAYER, 1));
    events.push_back(std::make_unique<game_events::HeartbeatPlayerDisconnected>(REMOTE_PLAYER));
    for (const auto &event : events) {
        coordinator->receive_nat_message(test_support::received_event(REMOTE_PLAYER, *event));
    }
    EXPECT_EQ(late_observer.received.size(), events.size()) << "a kind was still held by the game";
    coordinator->unregister_observer(late_observer);
    memdelete(game);
}

// Offline: the single player owns the lobby. An enemy spawns; the soldier swings at it when it
// stands in front (the swing's animation switches the swing area on and off), and it dies as the
// swing ends and drops its jewel, which the soldier walks into; the score label counts it.
// Spears then drop onto the next enemy and fall.
TEST_F(GameWiringTest, AnOfflineGameIsPlayedThroughTheInputActions) {
    set_offline_session();
    GameWiring *game = start_game(0.2);
    ASSERT_NE(game, nullptr);
    RomanSoldier *soldier = game->get_soldiers().get_local_player();
    ASSERT_NE(soldier, nullptr);
    const Node *enemies = container("EnemyManager/EnemyContainer");
    ASSERT_TRUE(iterate_until([&] { return !children_of<Enemy>(enemies).empty(); }, 120)) << "no enemy spawned";
    timer("EnemyManager/EnemySpawnTimer")->stop();

    // The enemy right in front of the soldier, in its swing's reach; the attack key swings.
    Enemy *victim = children_of<Enemy>(enemies).front();
    const std::int64_t victim_id = victim->get_id();
    const Vector3 ahead = soldier->get_global_transform().basis.get_column(2).normalized();
    victim->set_global_position(soldier->get_global_position() + ahead * 1.2F);
    Input::get_singleton()->action_press("primary_skill");
    engine.iterations(1);
    Input::get_singleton()->action_release("primary_skill");
    const NodePath victim_name(String::num_int64(victim_id));
    ASSERT_TRUE(iterate_until([&] { return enemies->get_node_or_null(victim_name) == nullptr; }, 600))
        << "the enemy did not die of the swing";

    // Its jewel falls where it died; once it lies on the ground the soldier walks into it.
    const Node *jewels = container("GoldManager/GoldContainer");
    const auto *score = level->get_node<Label>("GoldManager/GoldLabel");
    const String score_before = score->get_text();
    ASSERT_EQ(children_of<Gold>(jewels).size(), 1U) << "one jewel per death";
    Gold *jewel = children_of<Gold>(jewels).front();
    EXPECT_EQ(jewel->get_id(), victim_id);
    ASSERT_TRUE(iterate_until([&] { return jewel->get_global_position().y < 1.0F; }, 600)) << "the jewel did not fall";
    Input::get_singleton()->action_press("ui_up");
    EXPECT_TRUE(iterate_until([&] { return children_of<Gold>(jewels).empty(); }, 300)) << "the jewel was not collected";
    Input::get_singleton()->action_release("ui_up");
    EXPECT_NE(score->get_text(), score_before);
    EXPECT_EQ(score->get_text(), String::num_int64(session->get_game_score()));
    EXPECT_GT(session->get_game_score(), 0);

    // Spears: from height 20 onto the enemy nearest to the soldier, falling.
    timer("EnemyManager/EnemySpawnTimer")->start(0.2);
    timer("FallingSpearsManager/SpearSpawnTimer")->start(0.2);
    const Node *spears = container("FallingSpearsManager/SpearsContainer");
    ASSERT_TRUE(iterate_until([&] { return !children_of<FallingSpear>(spears).empty(); }, 300)) << "no spear";
    timer("FallingSpearsManager/SpearSpawnTimer")->stop();
    FallingSpear *spear = children_of<FallingSpear>(spears).front();
    const float launch_height = spear->get_global_position().y;
    EXPECT_GT(launch_height, 15.0F);
    engine.iterations(10);
    EXPECT_LT(spear->get_global_position().y, launch_height) << "the spear does not fall";
}

// A departure report closes the player's link and removes the soldier once; a report about the
// local player removes nothing, and only the lobby owner's departure ends the game.
enum class Departed { OTHER_PLAYER, LOBBY_OWNER, LOCAL_PLAYER, UNKNOWN_PLAYER };

struct DepartureCase {
    const char *name;
    Departed departed;
    bool had_soldier;
    bool soldier_removed;
    bool host_gone;
};

void PrintTo(const DepartureCase &departure, std::ostream *out) {
    *out << departure.name;
}

class DepartureTest : public GameWiringTest, public testing::WithParamInterface<DepartureCase> {
protected:
    static constexpr std::int64_t THIRD_PLAYER = 303;
    static constexpr std::int64_t UNKNOWN_PLAYER = 999;

    static std::int64_t id_of(Departed departed) {
        switch (departed) {
            case Departed::OTHER_PLAYER:
                return THIRD_PLAYER;
            case Departed::LOBBY_OWNER:
                return REMOTE_PLAYER;
            case Departed::LOCAL_PLAYER:
                return LOCAL_PLAYER;
            case Departed::UNKNOWN_PLAYER:
                break;
        }
        return UNKNOWN_PLAYER;
    }
};

TEST_P(DepartureTest, RemovesTheDepartedSoldierOnceAndNeverTheLocalOne) {
    const DepartureCase &departure = GetParam();
    const std::int64_t departed = id_of(departure.departed);
    // The remote player owns the lobby; a third player takes part.
    set_session(LOCAL_PLAYER, {LOCAL_PLAYER, REMOTE_PLAYER, THIRD_PLAYER}, REMOTE_PLAYER);
    GameWiring *game = start_game();
    ASSERT_NE(game, nullptr);
    std::vector<std::int64_t> removed;
    game->set_on_soldier_removed([&](std::int64_t player_id) { removed.push_back(player_id); });
    engine.iterations(1);

    for (int report = 0; report < 2; ++report) {
        GDUtil::emit_signal(carrier, GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED, departed);
    }
    engine.iterations(2);

    EXPECT_EQ(removed, departure.soldier_removed ? std::vector{departed} : std::vector<std::int64_t>{});
    EXPECT_EQ(game->get_soldiers().get_player_from_id(departed).has_value(),
              departure.had_soldier && !departure.soldier_removed);
    ASSERT_NE(game->get_soldiers().get_local_player(), nullptr) << "the local soldier is always kept";
    EXPECT_EQ(game->get_message_bus().get_local_player(), game->get_soldiers().get_local_player());
    EXPECT_EQ(soldiers_in_root().size(), departure.soldier_removed ? 2U : 3U);
    EXPECT_EQ(session->get_reason_for_game_finishing() == GameSessionData::HOST_DISCONNECTED, departure.host_gone);
    EXPECT_EQ(engine.count_log_messages("Lobby owner disconnected. Stopping the game"), departure.host_gone ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(Departures, DepartureTest,
                         testing::Values(DepartureCase{"OtherPlayer", Departed::OTHER_PLAYER, true, true, false},
                                         DepartureCase{"LobbyOwner", Departed::LOBBY_OWNER, true, true, true},
                                         DepartureCase{"LocalPlayer", Departed::LOCAL_PLAYER, true, false, false},
                                         DepartureCase{"UnknownPlayer", Departed::UNKNOWN_PLAYER, false, false, false}),
                         [](const testing::TestParamInfo<DepartureCase> &row) { return std::string(row.param.name); });

} // namespace
