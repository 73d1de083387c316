/*
 * Exercises the falling spear monitor on a test engine. It checks local launches over the enemy
 * nearest the local soldier, the announcements those launches send, spears created from peers'
 * messages, and how deaths clear a spear's target. The fixture builds the manager with a spear
 * container and a spawn timer as named children. It wires the manager to a bus whose local player
 * and enemy map the test fills, and to a gateway that records every outgoing message. Local
 * launches are called directly and show up at once. Peer messages pass through
 * unsafe_process_network_event and only take effect once a frame has been processed.
 */
#include "combat_fixture.hpp"
#include "fake_game_message_bus.hpp"
#include "received_event.hpp"

#include <godot_cpp/classes/timer.hpp>
#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "assets/combat/falling_spear.h"
#include "multiplayer/events/falling_spear_spawned.h"
#include "multiplayer/events/gold_collected.h"
#include "network_event_monitors/falling_spears_manager.h"

namespace {

using namespace godot;
using combat_test::CombatTest;

// This is the spawn timer's wait time. The offline test advances a single frame of SPAWN_PERIOD +
// 0.1 seconds so that the timer times out once and launches exactly one spear.
constexpr double SPAWN_PERIOD = 4.0;

// The spear monitor as the game screen holds it, asking a bus the test answers; the local
// soldier stands at the origin.
class FallingSpearsManagerTest : public CombatTest {
protected:
    // The local soldier stands at the origin with LOCAL_PLAYER as its player_id metadata. That is
    // the id the first test expects in each announcement. Tests that remove the soldier clear
    // bus.local_player rather than freeing the node.
    void SetUp() override {
        CombatTest::SetUp();
        test_support::register_classes<FallingSpear, FallingSpearsManager>();
        local_player = memnew(Node3D);
        local_player->set_name("LocalSoldier");
        local_player->set_meta("player_id", LOCAL_PLAYER);
        engine.add_to_root(local_player);
        bus.local_player = local_player;
    }

    // Children and the bus are attached before the manager enters the tree, and the gateway after
    // it. The online flag only reaches the manager through bus.playing_online. The offline test
    // relies on this to check that the manager is not processing.
    void start(bool online) {
        bus.playing_online = online;
        manager = memnew(FallingSpearsManager);
        manager->set_name("FallingSpearsManager");
        container = memnew(Node3D);
        // The container and timer take their names from FallingSpearsManager's constants. Every
        // spear the tests inspect is read back as a child of this container.
        container->set_name(FallingSpearsManager::SPEARS_CONTAINER_NAME);
        manager->add_child(container);
        timer = memnew(Timer);
        timer->set_name(FallingSpearsManager::SPEAR_SPAWN_TIMER_NAME);
        timer->set_wait_time(SPAWN_PERIOD);
        manager->add_child(timer);
        manager->set_game_message_bus(&bus);
        engine.add_to_root(manager);
        manager->set_network_message_gateway(&gateway);
    }

    // add_enemy puts the enemy in the scene. The manager can only see it once it is also
    // registered in bus.enemies under its id. The death test clears that map to model the enemy no
    // longer being known.
    Enemy *add_known_enemy(std::int64_t enemy_id, const Vector3 &position) {
        Enemy *enemy = add_enemy(enemy_id, position);
        bus.enemies[enemy_id] = enemy;
        return enemy;
    }

    // Every received event is wrapped as coming from REMOTE_PLAYER. Tests run a frame before
    // checking its effect, because nothing happens at this call.
    void receive(const game_events::GameEvent &event) {
        manager->unsafe_process_network_event(test_support::received_event(REMOTE_PLAYER, event));
    }

    // cast_to yields null when the child is not a FallingSpear, so tests assert non-null before
    // dereferencing.
    FallingSpear *spear(std::int32_t index) const { return Object::cast_to<FallingSpear>(container->get_child(index)); }

    // Each recorded buffer is read as a GameMessage root, and its FALLING_SPEAR_SPAWNED member is
    // taken. That member is null for any other message type, so callers assert on each entry.
    std::vector<const flatice::FallingSpearSpawned *>
    announced(const std::vector<test_support::RecordingGateway::Bytes> &sent) const {
        std::vector<const flatice::FallingSpearSpawned *> spears;
        for (const auto &bytes : sent) {
            spears.push_back(
                flatbuffers::GetRoot<flatice::GameMessage>(bytes.data())->message_as_FALLING_SPEAR_SPAWNED());
        }
        return spears;
    }

    test_support::FakeGameMessageBus bus;
    test_support::RecordingGateway gateway;
    Node3D *local_player = nullptr;
    FallingSpearsManager *manager = nullptr;
    Node3D *container = nullptr;
    Timer *timer = nullptr;
};

// Enemy 5 at (4, 1, -3) is sqrt(26), about 5.1, from the origin, and enemy 6 at (10, 0, 0) is 10
// away, so enemy 5 is chosen. The spear keeps the enemy's x and z but sits at y 20, not the
// enemy's y of 1. Consecutive launches get consecutive ids, and each spear's node name is its id
// in decimal.
TEST_F(FallingSpearsManagerTest, LaunchesAboveTheEnemyNearestToTheLocalSoldierAndAnnouncesIt) {
    start(true);
    add_known_enemy(6, Vector3(10.0F, 0.0F, 0.0F));
    add_known_enemy(5, Vector3(4.0F, 1.0F, -3.0F));

    manager->spawn_local_spear();
    manager->spawn_local_spear();

    ASSERT_EQ(container->get_child_count(), 2);
    FallingSpear *first = spear(0);
    FallingSpear *second = spear(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->get_global_position(), Vector3(4.0F, 20.0F, -3.0F));
    EXPECT_EQ(first->get_target_enemy_id(), 5);
    EXPECT_EQ(second->get_spear_id(), first->get_spear_id() + 1) << "one counter for the process";
    EXPECT_EQ(std::string(String(first->get_name()).utf8().get_data()), std::to_string(first->get_spear_id()));

    // Exactly one announcement is expected per launch, in launch order, carrying the spear id, the
    // local player's id and the target enemy id.
    const auto sent = gateway.messages();
    const auto spears = announced(sent);
    ASSERT_EQ(spears.size(), 2U);
    ASSERT_NE(spears[0], nullptr);
    EXPECT_EQ(spears[0]->spear_id(), first->get_spear_id());
    EXPECT_EQ(spears[0]->player_id(), LOCAL_PLAYER);
    EXPECT_EQ(spears[0]->enemy_id(), 5);
}

// Each row removes one precondition for a launch: a known enemy, a local soldier, or a finite
// enemy position. In every case the result must be no spear and no message.
struct NoLaunchCase {
    const char *name;
    bool local_soldier;
    bool enemy;
    Vector3 enemy_position;
};

void PrintTo(const NoLaunchCase &c, std::ostream *os) {
    *os << c.name;
}

class SpearNoLaunchTest : public FallingSpearsManagerTest, public ::testing::WithParamInterface<NoLaunchCase> {};

TEST_P(SpearNoLaunchTest, LaunchesAndAnnouncesNothing) {
    const NoLaunchCase &c = GetParam();
    start(true);
    if (!c.local_soldier) {
        bus.local_player = nullptr; // the local soldier has been removed
    }
    if (c.enemy) {
        add_known_enemy(5, c.enemy_position);
    }

    manager->spawn_local_spear();

    EXPECT_EQ(container->get_child_count(), 0);
    EXPECT_TRUE(gateway.messages().empty());
}

// The lambda gives each instantiated test its row's name, and PrintTo prints the same name in
// failure output.
INSTANTIATE_TEST_SUITE_P(Cases, SpearNoLaunchTest,
                         ::testing::Values(NoLaunchCase{"NoLiveEnemy", true, false, Vector3()},
                                           NoLaunchCase{"NoLocalSoldier", false, true, Vector3(1.0F, 0.0F, 0.0F)},
                                           NoLaunchCase{"AnEnemyNowhere", true, true,
                                                        Vector3(std::numeric_limits<float>::quiet_NaN(), 0.0F, 0.0F)}),
                         [](const auto &row) { return std::string(row.param.name); });

// Offline, the manager is not processing, so the queued peer spear 77 is never applied. The timer
// still runs and launches one local spear with an id of its own, which is why that id must differ
// from 77.
TEST_F(FallingSpearsManagerTest, OfflineTheTimerStillLaunchesSpearsAndTheInboxIsNeverDrained) {
    start(false);
    add_known_enemy(5, Vector3(2.0F, 0.0F, 0.0F));
    EXPECT_FALSE(manager->is_processing());
    EXPECT_FALSE(timer->is_stopped());
    receive(game_events::FallingSpearSpawned(77, REMOTE_PLAYER, 5));

    engine.process_frames(1, SPAWN_PERIOD + 0.1);

    ASSERT_EQ(container->get_child_count(), 1);
    EXPECT_NE(spear(0)->get_spear_id(), 77);
}

// Spear 78 targets enemy 99, which this peer does not know, so it is dropped without a spear.
// Spear 77 takes the peer's id as both its id and its name and is placed at y 20 over the local
// copy of enemy 5.
TEST_F(FallingSpearsManagerTest, APeersSpearIsCreatedOverThisPeersCopyOfItsEnemy) {
    start(true);
    add_known_enemy(5, Vector3(-3.0F, 0.0F, 7.0F));

    receive(game_events::FallingSpearSpawned(77, REMOTE_PLAYER, 5));
    receive(game_events::FallingSpearSpawned(78, REMOTE_PLAYER, 99)); // no such enemy here
    engine.process_frames(1);

    ASSERT_EQ(container->get_child_count(), 1);
    FallingSpear *created = spear(0);
    EXPECT_EQ(created->get_spear_id(), 77);
    EXPECT_EQ(std::string(String(created->get_name()).utf8().get_data()), "77");
    EXPECT_EQ(created->get_target_enemy_id(), 5);
    EXPECT_EQ(created->get_global_position(), Vector3(-3.0F, 20.0F, 7.0F));
    EXPECT_TRUE(gateway.messages().empty()) << "nothing is announced back";
}

// Only the enemy's y is infinite, and a launched spear sits at y 20 regardless. The test still
// expects no spear, so the enemy's whole position must be finite.
TEST_F(FallingSpearsManagerTest, APeersSpearOverAnEnemyAtANonFinitePositionIsDropped) {
    start(true);
    add_known_enemy(5, Vector3(0.0F, std::numeric_limits<float>::infinity(), 0.0F));

    receive(game_events::FallingSpearSpawned(77, REMOTE_PLAYER, 5));
    engine.process_frames(1);

    EXPECT_EQ(container->get_child_count(), 0);
}

// A GoldCollected event and an unverified message each produce exactly one CRITICAL line that
// names the message type. The unverified message reads as type NONE. Neither creates a spear.
TEST_F(FallingSpearsManagerTest, AnUnknownKindIsLoggedAtCriticalAndDropped) {
    start(true);
    receive(game_events::GoldCollected(3));
    manager->unsafe_process_network_event(test_support::unverified_message(REMOTE_PLAYER));

    engine.process_frames(1);

    EXPECT_EQ(engine.count_log_messages("Unhandled event type: GAME_MESSAGE_TYPE_GOLD_COLLECTED", "CRITICAL"), 1U);
    EXPECT_EQ(engine.count_log_messages("Unhandled event type: GAME_MESSAGE_TYPE_NONE", "CRITICAL"), 1U);
    EXPECT_EQ(container->get_child_count(), 0);
}

// All MAX_SPEARS + 10 messages are queued before a single frame, and that one frame creates
// MAX_SPEARS spears. The surplus produces a single warning, not one per refused spear.
TEST_F(FallingSpearsManagerTest, AFloodOfPeerSpearsStopsAtTheSpearCap) {
    start(true);
    add_known_enemy(5, Vector3(2.0F, 0.0F, 0.0F));
    constexpr std::int64_t flood = FallingSpearsManager::MAX_SPEARS + 10;
    for (std::int64_t id = 1; id <= flood; ++id) {
        receive(game_events::FallingSpearSpawned(id, REMOTE_PLAYER, 5));
    }

    engine.process_frames(1);

    EXPECT_EQ(static_cast<std::size_t>(container->get_child_count()), FallingSpearsManager::MAX_SPEARS);
    EXPECT_EQ(engine.count_log_messages("spears are in the scene already", "WARNING"), 1U);
}

// Spear 1, the first child, targets enemy 5 and spear 2 targets enemy 6. The death signal for
// enemy 5 clears only spear 1's target.
TEST_F(FallingSpearsManagerTest, TheDeathSignalStopsOnlyTheSpearsAimedAtThatEnemy) {
    start(true);
    add_known_enemy(5, Vector3(2.0F, 0.0F, 0.0F));
    add_known_enemy(6, Vector3(-2.0F, 0.0F, 0.0F));
    receive(game_events::FallingSpearSpawned(1, REMOTE_PLAYER, 5));
    receive(game_events::FallingSpearSpawned(2, REMOTE_PLAYER, 6));
    engine.process_frames(1);
    ASSERT_EQ(container->get_child_count(), 2);

    carrier->emit_signal(GlobalSignalCarrier::SIGNAL_ENEMY_DIED, 5, Vector3(2.0F, 0.0F, 0.0F));

    EXPECT_FALSE(spear(0)->has_target_enemy());
    EXPECT_EQ(spear(1)->get_target_enemy_id(), 6);
}

// A locally launched spear keeps falling after its enemy dies and is freed. With no target, its x
// stays at the 2.0 it was launched over.
TEST_F(FallingSpearsManagerTest, ASpearWhoseEnemyFinishedDyingFallsStraightOn) {
    start(true);
    Enemy *enemy = add_known_enemy(5, Vector3(2.0F, 0.0F, 0.0F));
    manager->spawn_local_spear();
    ASSERT_EQ(container->get_child_count(), 1);
    FallingSpear *launched = spear(0);

    // The enemy is also dropped from bus.enemies, so nothing can look it up again while its death
    // plays out.
    ASSERT_TRUE(enemy->die(false));
    bus.enemies.clear();
    engine.process_frames(1, 2.0); // past the troll's "Death": the enemy is freed
    engine.physics_ticks(2);

    EXPECT_FALSE(launched->has_target_enemy());
    EXPECT_EQ(launched->get_global_position().x, 2.0F);
}

} // namespace
