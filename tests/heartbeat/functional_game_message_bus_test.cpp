// The game message bus the game screen fills: each query answered by the source registered for it,
// a second source of a kind taking over, the monitors handed the bus, and an empty slot's error.
#include "class_registration.hpp"
#include "gameplay_fixture.hpp"

#include "assets/characters/roman_soldier.h"
#include "assets/combat/orbiter.h"
#include "assets/combat/falling_spear.h"
#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
#include "control/damage_indicator.h"
#include "control/primary_combat_button.h"
#include "control/touch_event_listener.h"
#include "control/touch_screen_interface.h"
#include "network_event_monitors/enemy_manager.h"
#include "network_event_monitors/falling_spears_manager.h"
#include "network_event_monitors/functional_game_message_bus.h"
#include "network_event_monitors/gold_manager.h"
#include "network_event_monitors/heartbeat_manager.h"
#include "network_event_monitors/roman_soldier_manager.h"

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <godot_cpp/classes/timer.hpp>
#include <godot_standin/project.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace godot;

// A player who is in the session but never gets a soldier, so a lookup by this id comes back
// empty.
constexpr std::int64_t THIRD_PLAYER = 303;

// A printable name, plus one bus query that is called and whose result is discarded.
struct QueryCase {
    const char *name;
    std::function<void(const GameMessageBus &)> ask;
};

// GoogleTest prints a parameter with this, so a failing case shows its name rather than the bytes
// of the std::function.
void PrintTo(const QueryCase &c, std::ostream *os) {
    *os << c.name;
}

class EmptyBusTest : public testing::TestWithParam<QueryCase> {};

// A default-built bus has every slot empty, and calling an empty std::function throws
// std::bad_function_call, so each query should fail the same way.
TEST_P(EmptyBusTest, AQueryWithoutItsSourceThrowsTheEmptyFunctionError) {
    const FunctionalGameMessageBus bus;
    EXPECT_THROW(GetParam().ask(bus), std::bad_function_call);
}

// The name generator turns each case's name into the test name suffix, so the names must be unique
// and valid identifiers.
INSTANTIATE_TEST_SUITE_P(
    Queries, EmptyBusTest,
    testing::Values(QueryCase{"LobbyOwnerId", [](const GameMessageBus &bus) { (void)bus.get_lobby_owner_id(); }},
                    QueryCase{"IsLobbyOwner", [](const GameMessageBus &bus) { (void)bus.is_lobby_owner(); }},
                    QueryCase{"IsPlayingOnline", [](const GameMessageBus &bus) { (void)bus.is_playing_online(); }},
                    QueryCase{"PlayerWithId", [](const GameMessageBus &bus) { (void)bus.get_player_with_id(1); }},
                    QueryCase{"LocalPlayer", [](const GameMessageBus &bus) { (void)bus.get_local_player(); }},
                    QueryCase{"RandomPlayer", [](const GameMessageBus &bus) { (void)bus.get_random_player(); }},
                    QueryCase{"PlayerClosestToPoint",
                              [](const GameMessageBus &bus) { (void)bus.get_player_closest_to_point(Vector3()); }},
                    QueryCase{"EnemyWithId", [](const GameMessageBus &bus) { (void)bus.get_enemy_with_id(1); }},
                    QueryCase{"EnemyClosestToPoint",
                              [](const GameMessageBus &bus) { (void)bus.get_enemy_closest_to_point(Vector3()); }}),
    [](const auto &row) { return std::string(row.param.name); });

// A game's sources as the game screen holds them: the session data, a soldier registry and the
// four monitors with the children their ready steps look up, not yet in the tree.
class MessageBusTest : public test_support::GameplayTest {
protected:
    void SetUp() override {
        // The soldier reads the project's input actions, which the engine loads when it starts.
        godot::standin::ProjectFolder::set_current(QUILLMOOR_GAME_PROJECT_DIR);
        engine.restart();
        GameplayTest::SetUp();
        test_support::register_classes<TouchEventListener, PrimaryCombatButton, TouchScreenInterface, DamageIndicator,
                                       RomanSoldier, Gold, Orbiter, Enemy, FallingSpear, EnemyManager, GoldManager,
                                       FallingSpearsManager, HeartbeatManager>();
        // The local player is not the owner at first (REMOTE_PLAYER is), and the three players
        // make the game online. This is the starting state the first test checks.
        set_session(LOCAL_PLAYER, {LOCAL_PLAYER, REMOTE_PLAYER, THIRD_PLAYER}, REMOTE_PLAYER);
        // The soldier registry is a plain object rather than a node, so no tree frees it; TearDown
        // releases it.
        soldiers = std::make_unique<RomanSoldierManager>();
        enemies = with_children(memnew(EnemyManager), {EnemyManager::ENEMY_CONTAINER_NAME},
                                {EnemyManager::ENEMY_SPAWN_TIMER_NAME});
        gold = with_children(memnew(GoldManager), {GoldManager::GOLD_CONTAINER_NAME}, {});
        // The labels are named children because the monitors' ready steps look them up by name.
        auto *gold_label = memnew(Label);
        gold_label->set_name(GoldManager::GOLD_LABEL_NAME);
        gold->add_child(gold_label);
        spears = with_children(memnew(FallingSpearsManager), {FallingSpearsManager::SPEARS_CONTAINER_NAME},
                               {FallingSpearsManager::SPEAR_SPAWN_TIMER_NAME});
        heartbeat = with_children(memnew(HeartbeatManager), {}, {HeartbeatManager::HEARTBEAT_TIMER_NAME});
        auto *latency_label = memnew(Label);
        latency_label->set_name(HeartbeatManager::LATENCY_LABEL_NAME);
        heartbeat->add_child(latency_label);
    }

    // The monitors a test left out of the tree are freed here; the tree frees the others.
    void TearDown() override {
        // A monitor added to the root is freed by the tree. A null one was already freed by the
        // test itself, as in the takeover test.
        for (Node *monitor : std::initializer_list<Node *>{enemies, gold, spears, heartbeat}) {
            if (monitor != nullptr && !monitor->is_inside_tree()) {
                memdelete(monitor);
            }
        }
        soldiers.reset();
        GameplayTest::TearDown();
    }

    // Adds a Node3D for each container name, then a Timer for each timer name. It returns the
    // monitor so a call can wrap memnew directly.
    template <typename T>
    static T *with_children(T *monitor, std::initializer_list<const char *> containers,
                            std::initializer_list<const char *> timers) {
        for (const char *name : containers) {
            auto *container = memnew(Node3D);
            container->set_name(name);
            monitor->add_child(container);
        }
        for (const char *name : timers) {
            auto *timer = memnew(Timer);
            timer->set_name(name);
            monitor->add_child(timer);
        }
        return monitor;
    }

    // The game screen's order: session data, gold, enemies, soldiers, spears, heartbeat.
    void register_all_sources() {
        // register_source returns the bus, which lets the registrations chain.
        bus.register_source(session)
            ->register_source(gold)
            ->register_source(enemies)
            ->register_source(soldiers.get())
            ->register_source(spears)
            ->register_source(heartbeat);
    }

    // The soldier goes under the root, not under a monitor. Its position is set once it is in the
    // tree, where a global position is defined.
    RomanSoldier *soldier(std::int64_t player_id, bool local, const Vector3 &position) {
        RomanSoldier *made = soldiers->create_roman_soldier(player_id, local);
        engine.add_to_root(made);
        made->set_global_position(position);
        return made;
    }

    // The enemy goes under the enemy monitor's container, which is where that monitor's id and
    // distance lookups search.
    Enemy *enemy(std::int64_t enemy_id, const Vector3 &position) {
        Enemy *made = enemies->create_enemy(Enemy::TROLL);
        made->set_enemy_id(enemy_id);
        enemies->get_node<Node>(EnemyManager::ENEMY_CONTAINER_NAME)->add_child(made);
        made->set_global_position(position);
        return made;
    }

    FunctionalGameMessageBus bus;
    std::unique_ptr<RomanSoldierManager> soldiers;
    EnemyManager *enemies = nullptr;
    GoldManager *gold = nullptr;
    FallingSpearsManager *spears = nullptr;
    HeartbeatManager *heartbeat = nullptr;
};

TEST_F(MessageBusTest, EachQueryAnswersWhatItsSourceHoldsAtThatMoment) {
    register_all_sources();
    for (Node *monitor : std::initializer_list<Node *>{enemies, gold, spears, heartbeat}) {
        engine.add_to_root(monitor);
    }

    EXPECT_EQ(bus.get_lobby_owner_id(), REMOTE_PLAYER);
    EXPECT_FALSE(bus.is_lobby_owner());
    EXPECT_TRUE(bus.is_playing_online());
    // LOCAL_PLAYER is in the session but has no soldier yet, so a lookup by its id finds nothing.
    EXPECT_EQ(bus.get_player_with_id(LOCAL_PLAYER), std::nullopt);
    EXPECT_EQ(bus.get_local_player(), nullptr);
    EXPECT_EQ(bus.get_player_closest_to_point(Vector3()), std::nullopt);
    EXPECT_EQ(bus.get_enemy_closest_to_point(Vector3()), std::nullopt) << "no enemy yet";

    RomanSoldier *local = soldier(LOCAL_PLAYER, true, Vector3(10, 0, 0));
    RomanSoldier *remote = soldier(REMOTE_PLAYER, false, Vector3(-10, 0, 0));
    Enemy *near = enemy(7, Vector3(1, 0, 0));
    Enemy *far = enemy(8, Vector3(50, 0, 0));
    // Set after the bus was filled: the next query sees it, since the bus asks its sources at call
    // time.
    session->set_is_lobby_owner(true);

    EXPECT_TRUE(bus.is_lobby_owner());
    EXPECT_EQ(bus.get_player_with_id(REMOTE_PLAYER), std::optional<Node3D *>(remote));
    EXPECT_EQ(bus.get_player_with_id(THIRD_PLAYER), std::nullopt);
    EXPECT_EQ(bus.get_local_player(), local);
    // From (-8,0,0) the remote soldier at (-10,0,0) is 2 away and the local one at (10,0,0) is 18
    // away, so the remote one is closest.
    EXPECT_EQ(bus.get_player_closest_to_point(Vector3(-8, 0, 0)), std::optional<Node3D *>(remote));
    const Node3D *random = bus.get_random_player();
    // The pick is random, so the test only checks that it is one of the two soldiers.
    EXPECT_TRUE(random == local || random == remote);
    EXPECT_EQ(bus.get_enemy_with_id(8), std::optional<Node3D *>(far));
    EXPECT_EQ(bus.get_enemy_with_id(9), std::nullopt);
    // From the origin, enemy 7 at distance 1 beats enemy 8 at distance 50.
    EXPECT_EQ(bus.get_enemy_closest_to_point(Vector3()), std::optional<Node3D *>(near));
}

TEST_F(MessageBusTest, TheMonitorsAskTheBusTheyWereHandedInTheirReadySteps) {
    register_all_sources();
    // Set before the monitors enter the tree: their ready steps read the owner flag through the
    // bus, and only the owner starts the spawn timer.
    session->set_is_lobby_owner(true);
    for (Node *monitor : std::initializer_list<Node *>{enemies, gold, spears, heartbeat}) {
        engine.add_to_root(monitor);
    }

    EXPECT_FALSE(enemies->get_node<Timer>(EnemyManager::ENEMY_SPAWN_TIMER_NAME)->is_stopped())
        << "the lobby owner spawns";
    EXPECT_TRUE(enemies->is_processing()) << "online, the enemy monitor drains its inbox";
    EXPECT_TRUE(spears->is_processing()) << "online, the spear monitor drains its inbox";
    EXPECT_TRUE(heartbeat->get_node<Label>(HeartbeatManager::LATENCY_LABEL_NAME)->is_visible());
    EXPECT_TRUE(heartbeat->get_player_heartbeat(REMOTE_PLAYER).has_value());
}

TEST_F(MessageBusTest, MonitorsThatAnswerNoQueryFillNoSlot) {
    // These three monitors answer no query, so registering them leaves every slot empty.
    bus.register_source(gold)->register_source(spears)->register_source(heartbeat);

    EXPECT_THROW((void)bus.is_playing_online(), std::bad_function_call);
    EXPECT_THROW((void)bus.get_local_player(), std::bad_function_call);
    EXPECT_THROW((void)bus.get_enemy_with_id(1), std::bad_function_call);
}

// The earlier sources are freed after the second registration: a query still bound to one of
// them would read freed memory, which the sanitizers report.
TEST_F(MessageBusTest, ASecondSourceOfAKindTakesOverItsQueries) {
    register_all_sources();
    engine.add_to_root(enemies);
    soldier(LOCAL_PLAYER, true, Vector3());
    enemy(7, Vector3());

    auto *other_session = memnew(GameSessionData);
    // This session lists no players, only the local id and the owner flag.
    other_session->set_local_player_id(LOCAL_PLAYER)->set_is_lobby_owner(true);
    auto other_soldiers = std::make_unique<RomanSoldierManager>();
    auto *other_enemies = with_children(memnew(EnemyManager), {EnemyManager::ENEMY_CONTAINER_NAME},
                                        {EnemyManager::ENEMY_SPAWN_TIMER_NAME});
    engine.add_to_root(other_enemies);
    // Each new source replaces the slots its predecessor filled.
    bus.register_source(other_session)->register_source(other_enemies)->register_source(other_soldiers.get());

    EXPECT_TRUE(bus.is_lobby_owner());
    EXPECT_FALSE(bus.is_playing_online()) << "the other session has no players";
    EXPECT_EQ(bus.get_player_with_id(LOCAL_PLAYER), std::nullopt);
    // Enemy 7 lives under the first enemy monitor, and the second monitor's container is empty.
    EXPECT_EQ(bus.get_enemy_with_id(7), std::nullopt);

    soldiers.reset();
    enemies->queue_free();
    enemies = nullptr;
    // One frame lets the queued free of the first enemy monitor happen before the queries run.
    engine.process_frames(1);
    // Both answers come from the second registry, which holds no soldiers.
    EXPECT_EQ(bus.get_local_player(), nullptr);
    EXPECT_EQ(bus.get_random_player(), nullptr);
    EXPECT_EQ(bus.get_enemy_closest_to_point(Vector3()), std::nullopt);

    memdelete(other_session);
    // Registering the first session again rebinds the session queries before the bus is asked,
    // because the second session was just freed.
    bus.register_source(session);
    EXPECT_EQ(bus.get_lobby_owner_id(), REMOTE_PLAYER);
}

} // namespace
