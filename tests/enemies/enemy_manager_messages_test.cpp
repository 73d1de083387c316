/*
 * Feeds the enemy monitor the messages a peer that does not own the lobby receives, and checks
 * what they do to its enemies. Snapshots from the lobby owner create the enemies they list, move
 * them, and silently kill those they leave out. Deaths from any peer kill silently and keep the id
 * dead. The tests also pin what is dropped with a warning: unhandled kinds, stray senders, bad
 * positions, oversized snapshots, and creation beyond the rate or the cap. Each delivery goes
 * through the incoming-thread entry, and one processed frame drains the inbox.
 */
#include "enemy_fixture.hpp"

#include <godot_cpp/classes/camera3d.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace godot;
using namespace enemies_test;

// Non-finite positions for the parametrised cases further down.
constexpr float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();
constexpr float INFINITE = std::numeric_limits<float>::infinity();
// The fixture's other player.
constexpr int64_t PEER = 202;

TEST_F(EnemyManagerTest, OwnersSnapshotMakesTheEnemiesItListsFollowingTheOwner) {
    add_non_owner_manager();
    // The soldier carries LOCAL_PLAYER's id, so the bus can resolve the target that record 5
    // names.
    Node3D *target = soldier(LOCAL_PLAYER, Vector3(0, 0, 40));

    // Record 6 has type 7 and target 999, neither of them known here; the enemy is still made and
    // keeps type 7.
    deliver_snapshot({record(5, Vector3(1, 0, 2), true, Enemy::SHADOW_BAT, LOCAL_PLAYER),
                      record(6, Vector3(-3, 0, 0), true, 7, 999)});

    ASSERT_EQ(enemy_count(), 2);
    Enemy *shadowbat = child(0);
    // Enemies made from a snapshot are named after their id.
    EXPECT_EQ(shadowbat->get_name(), StringName("5"));
    EXPECT_EQ(shadowbat->get_id(), 5);
    EXPECT_EQ(shadowbat->get_enemy_type(), Enemy::SHADOW_BAT);
    EXPECT_EQ(shadowbat->get_global_position(), Vector3(1, 0, 2));
    EXPECT_TRUE(shadowbat->is_targeting_player(LOCAL_PLAYER));
    // Enemies made from snapshots are not driven by this peer.
    EXPECT_FALSE(shadowbat->is_local_authority());
    Enemy *troll = child(1);
    EXPECT_EQ(troll->get_id(), 6);
    EXPECT_EQ(troll->get_enemy_type(), 7u) << "a troll whose type reads 7";
    // An unknown target id leaves the enemy targeting player 0.
    EXPECT_TRUE(troll->is_targeting_player(0)) << "a player the bus does not know";
    (void)target;
}

TEST_F(EnemyManagerTest, LaterSnapshotsMoveTheReportedPositionAndKeepTypeAndTarget) {
    add_non_owner_manager();
    soldier(LOCAL_PLAYER, Vector3(0, 0, 10));
    soldier(303, Vector3(0, 0, -10));
    deliver_snapshot({record(5, Vector3(), true, Enemy::BALLOCTOPUS, LOCAL_PLAYER)});

    // Beyond 30 units from where it is: the enemy is placed there on its next physics frame.
    deliver_snapshot({record(5, Vector3(40, 0, 0), true, Enemy::TROLL, 303)});
    // The reported position is applied on a physics tick, so one tick runs before the check.
    engine.physics_ticks(1, FRAME);

    Enemy *enemy = child(0);
    EXPECT_EQ(enemy->get_global_position(), Vector3(40, 0, 0));
    // Type and target come from the first record only; the second record's troll type and target
    // 303 are ignored.
    EXPECT_EQ(enemy->get_enemy_type(), Enemy::BALLOCTOPUS);
    EXPECT_TRUE(enemy->is_targeting_player(LOCAL_PLAYER));
}

TEST_F(EnemyManagerTest, RecordReportedDeadOnlySwitchesOffTheCollisionsOfALiveEnemy) {
    add_non_owner_manager();
    soldier(LOCAL_PLAYER, Vector3(0, 0, 10));
    deliver_snapshot({record(5, Vector3(), true, Enemy::TROLL, LOCAL_PLAYER)});

    // A record marked dead changes only the collision layer and mask. The enemy stays alive, and
    // the position of z 50 in that record is not applied.
    deliver_snapshot({record(5, Vector3(0, 0, 50), false)});
    engine.physics_ticks(1, FRAME);

    Enemy *enemy = child(0);
    EXPECT_TRUE(enemy->is_alive());
    EXPECT_EQ(enemy->get_collision_layer(), Enemy::DEAD_COLLISION_LAYER);
    EXPECT_EQ(enemy->get_collision_mask(), Enemy::DEAD_COLLISION_MASK);
    // Starting from the origin, a velocity of 1 along z points at the soldier at (0, 0, 10).
    EXPECT_NEAR(enemy->get_velocity().z, 1.0F, 1e-5F) << "it keeps chasing; its reported position did not change";
}

TEST_F(EnemyManagerTest, EnemiesMissingFromASnapshotDieWithoutAnnouncement) {
    add_non_owner_manager();
    deliver_snapshot({record(5, Vector3()), record(6, Vector3(1, 0, 0)), record(7, Vector3(2, 0, 0))});
    for (int32_t index = 0; index < enemy_count(); ++index) {
        // The gateway records anything the enemies send, so an empty record below shows that these
        // deaths went unannounced.
        child(index)->set_network_message_gateway(&gateway);
    }

    deliver_snapshot({record(6, Vector3(1, 0, 0))});

    // Only the ids listed in the snapshot survive: 5 and 7 die and 6 stays.
    EXPECT_TRUE(child(0)->is_dead());
    EXPECT_TRUE(child(1)->is_alive());
    EXPECT_TRUE(child(2)->is_dead());
    deliver_snapshot({});
    EXPECT_TRUE(child(1)->is_dead()) << "an empty snapshot kills every enemy";
    EXPECT_TRUE(gateway.types().empty());
}

TEST_F(EnemyManagerTest, SnapshotWithoutItsListChangesNothing) {
    add_non_owner_manager();
    deliver_snapshot({record(5, Vector3())});

    // A table with no list is not read as an empty list; an empty list would kill enemy 5, as the
    // empty snapshot above does.
    deliver(REMOTE_PLAYER, snapshot_without_list_bytes());

    ASSERT_EQ(enemy_count(), 1);
    EXPECT_TRUE(child(0)->is_alive());
}

TEST_F(EnemyManagerTest, ReceivedDeathKillsThePresentEnemyWithoutAnnouncingItAndIgnoresAnAbsentOne) {
    add_non_owner_manager();
    deliver_snapshot({record(5, Vector3())});
    child(0)->set_network_message_gateway(&gateway);
    // With a camera in the tree, the child count of 4 checked below shows that no damage number
    // was added to the enemy.
    engine.add_to_root(memnew(Camera3D));

    // Any peer may report a kill, not only the owner.
    deliver(303, death_bytes(5));
    // Id 6 was never listed, so this death finds no enemy and changes nothing.
    deliver(303, death_bytes(6));

    EXPECT_TRUE(child(0)->is_dead());
    EXPECT_EQ(child(0)->get_child_count(), 4) << "no damage number";
    EXPECT_TRUE(gateway.types().empty());
}

TEST_F(EnemyManagerTest, InboxIsNotDrainedOffline) {
    set_offline_session();
    add_manager();
    // Offline, the timer tick spawns one enemy locally; the death queued for it stays in the inbox
    // through three frames.
    manager->on_enemy_spawn_timer_tick();

    manager->unsafe_process_network_event(received(REMOTE_PLAYER, death_bytes(child(0)->get_id())));
    engine.process_frames(3, FRAME);

    EXPECT_TRUE(child(0)->is_alive());
}

// A message kind the monitor does not handle: its bytes and the exact warning text expected.
struct UnhandledCase {
    const char *name;
    Bytes bytes;
    const char *logged;
};

// gtest prints each case by its name instead of dumping its bytes.
void PrintTo(const UnhandledCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyManagerUnhandledTest : public EnemyManagerTest, public ::testing::WithParamInterface<UnhandledCase> {};

TEST_P(EnemyManagerUnhandledTest, WarnsWithTheKindsNameAndGoesOn) {
    add_non_owner_manager();
    deliver_snapshot({record(5, Vector3())});

    manager->unsafe_process_network_event(received(REMOTE_PLAYER, GetParam().bytes));
    // This death is queued behind the unhandled message, so it shows that processing goes on after
    // the warning.
    manager->unsafe_process_network_event(received(REMOTE_PLAYER, death_bytes(5)));
    engine.process_frames(1, FRAME);

    EXPECT_EQ(engine.count_log_messages("Unhandled event type: ", "WARNING"), 1u);
    const std::vector<std::string> messages = engine.log_messages();
    EXPECT_NE(std::find(messages.begin(), messages.end(), GetParam().logged), messages.end()) << GetParam().logged;
    EXPECT_TRUE(child(0)->is_dead()) << "the next message is applied";
}

// Tag 11 lies past the last kind, so its warning ends with an empty name.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyManagerUnhandledTest,
    ::testing::Values(UnhandledCase{"Heartbeat", heartbeat_bytes(PEER),
                                    "Unhandled event type: GAME_MESSAGE_TYPE_HEARTBEAT"},
                      UnhandledCase{"NoMessage", tag_only_bytes(0), "Unhandled event type: GAME_MESSAGE_TYPE_NONE"},
                      UnhandledCase{"KindFromANewerPeer", tag_only_bytes(11), "Unhandled event type: "}),
    [](const auto &row) { return std::string(row.param.name); });

// Snapshots that must not touch this peer's enemies.
struct StraySnapshotCase {
    const char *name;
    bool local_owns_lobby;
    int64_t sender;
    const char *logged;
};

void PrintTo(const StraySnapshotCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyManagerStraySnapshotTest : public EnemyManagerTest,
                                      public ::testing::WithParamInterface<StraySnapshotCase> {};

// Either this peer owns the lobby, or the sender is not the bus's lobby owner; each case expects
// its own warning text.
TEST_P(EnemyManagerStraySnapshotTest, IsDroppedWithAWarning) {
    const StraySnapshotCase &c = GetParam();
    set_online_session(c.local_owns_lobby);
    bus.lobby_owner = c.local_owns_lobby;
    bus.playing_online = true;
    bus.lobby_owner_id = c.local_owns_lobby ? LOCAL_PLAYER : REMOTE_PLAYER;
    add_manager();
    // The tick spawns one enemy of this peer's own; the snapshot lists only an id 1000 higher.
    manager->on_enemy_spawn_timer_tick();
    const int64_t own_enemy = child(0)->get_id();

    // It would kill the enemy here and make another.
    deliver(c.sender, snapshot_bytes({record(own_enemy + 1000, Vector3())}));

    ASSERT_EQ(enemy_count(), 1);
    EXPECT_TRUE(child(0)->is_alive());
    EXPECT_EQ(engine.count_log_messages(c.logged, "WARNING"), 1u);
}

// Only snapshots from the lobby owner, player 202 here, are applied; even a sender id of 101, this
// peer's own, is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnemyManagerStraySnapshotTest,
    ::testing::Values(StraySnapshotCase{"ReceivedOnTheOwner", true, PEER, "this peer owns the lobby"},
                      StraySnapshotCase{"FromAPlayerWhoDoesNotOwnTheLobby", false, 303,
                                        "Dropped an enemy snapshot from player 303: the lobby owner is player 202"},
                      // Even one claiming to be this peer.
                      StraySnapshotCase{"FromThisPeersOwnId", false, 101, "the lobby owner is player 202"}),
    [](const auto &row) { return std::string(row.param.name); });

struct NonFiniteCase {
    const char *name;
    Vector3 position;
};

void PrintTo(const NonFiniteCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyManagerNonFiniteTest : public EnemyManagerTest, public ::testing::WithParamInterface<NonFiniteCase> {};

// Records 5 and 6 carry the bad position and record 7 a good one. Enemy 5 stays as it was, 6 is
// never made and 7 is made, and a single warning counts both dropped records.
TEST_P(EnemyManagerNonFiniteTest, RecordIsDroppedAndTheRestOfTheSnapshotApplies) {
    add_non_owner_manager();
    soldier(LOCAL_PLAYER, Vector3(0, 0, 10));
    deliver_snapshot({record(5, Vector3(), true, Enemy::TROLL, LOCAL_PLAYER)});

    deliver_snapshot({record(5, GetParam().position), record(6, GetParam().position), record(7, Vector3(1, 0, 0))});
    engine.physics_ticks(1, FRAME);

    ASSERT_EQ(enemy_count(), 2) << "no enemy made from the dropped record";
    Enemy *kept = child(0);
    EXPECT_EQ(kept->get_id(), 5);
    EXPECT_TRUE(kept->is_alive()) << "a listed enemy is not killed for a bad record";
    EXPECT_TRUE(kept->get_global_position().is_finite());
    EXPECT_NEAR(kept->get_velocity().z, 1.0F, 1e-5F) << "its reported position did not change";
    EXPECT_EQ(child(1)->get_id(), 7);
    EXPECT_EQ(engine.count_log_messages("Dropped 2 enemy records whose position is not finite", "WARNING"), 1u);
}

// The last two positions are finite, but they are rejected just like the infinities: 3.0e38 on x
// and -2.0e4 on z.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyManagerNonFiniteTest,
                         ::testing::Values(NonFiniteCase{"NotANumberX", Vector3(NOT_A_NUMBER, 0, 0)},
                                           NonFiniteCase{"InfiniteY", Vector3(0, INFINITE, 0)},
                                           NonFiniteCase{"MinusInfiniteZ", Vector3(0, 0, -INFINITE)},
                                           // Finite, but far beyond any world: it would overflow the
                                           // chase within frames.
                                           NonFiniteCase{"HugeX", Vector3(3.0e38F, 0, 0)},
                                           NonFiniteCase{"BeyondTheBoundZ", Vector3(0, 0, -2.0e4F)}),
                         [](const auto &row) { return std::string(row.param.name); });

// Enemy 5 dies here first. A hundred snapshots follow, listing it alive for fifty and then dead,
// and they neither revive it nor make it again.
TEST_F(EnemyManagerTest, EnemyThatDiedHereIsNotBroughtBackByASnapshotStillListingIt) {
    add_non_owner_manager();
    deliver_snapshot({record(5, Vector3()), record(6, Vector3(2, 0, 0))});
    child(0)->die(true);
    // The owner keeps listing it, alive or dying, until its own death animation has run.
    for (int frame = 0; frame < 100; ++frame) {
        deliver_snapshot({record(5, Vector3(), frame < 50), record(6, Vector3(2, 0, 0))});
    }
    // A hundred frames of 1/60 s let 5's death run its course and its node leave the tree.
    ASSERT_EQ(enemy_count(), 1);

    // Listed alive again after its node is gone, 5 still is not made, while the new id 8 is.
    deliver_snapshot({record(5, Vector3()), record(6, Vector3(2, 0, 0)), record(8, Vector3(4, 0, 0))});

    ASSERT_EQ(enemy_count(), 2);
    EXPECT_EQ(child(0)->get_id(), 6);
    EXPECT_EQ(child(1)->get_id(), 8) << "an id never seen here is still made";
}

// One record over MAX_SNAPSHOT_RECORDS, 1025 as the log text shows, drops the whole snapshot,
// including the kill of enemy 1, which it leaves out.
TEST_F(EnemyManagerTest, SnapshotOverTheRecordCapIsDroppedWhole) {
    add_non_owner_manager();
    deliver_snapshot({record(1, Vector3())});
    std::vector<flatice::EnemyLocation> flood;
    // Ids run from 2 up to MAX_SNAPSHOT_RECORDS + 2, exclusive: that is MAX_SNAPSHOT_RECORDS + 1
    // records.
    for (int64_t id = 2; id < 2 + static_cast<int64_t>(EnemyManager::MAX_SNAPSHOT_RECORDS) + 1; ++id) {
        flood.push_back(record(id, Vector3()));
    }

    deliver_snapshot(flood);

    ASSERT_EQ(enemy_count(), 1);
    EXPECT_TRUE(child(0)->is_alive()) << "not killed by a snapshot that was dropped";
    EXPECT_EQ(engine.count_log_messages("Dropped an enemy snapshot of 1025 records (at most 1024)", "WARNING"), 1u);
}

// Records of `count` new ids after the ones already listed.
void list_new_ids(std::vector<flatice::EnemyLocation> &listed, int64_t count) {
    for (int64_t added = 0; added < count; ++added) {
        listed.push_back(record(static_cast<int64_t>(listed.size()) + 1, Vector3()));
    }
}

// Creation is limited by tokens. The first snapshot makes SNAPSHOT_ENEMY_BURST enemies and warns
// once; a single frame one second long earns SNAPSHOT_ENEMIES_PER_SECOND more, and resending the
// same list makes exactly that many.
TEST_F(EnemyManagerTest, SnapshotsCreateNewEnemiesNoFasterThanTheRate) {
    add_non_owner_manager();
    std::vector<flatice::EnemyLocation> listed;
    list_new_ids(listed, 300);

    deliver_snapshot(listed);
    const auto burst = static_cast<int32_t>(EnemyManager::SNAPSHOT_ENEMY_BURST);
    ASSERT_EQ(enemy_count(), burst);
    EXPECT_EQ(engine.count_log_messages("snapshots create at most", "WARNING"), 1u);

    // A second of game time later, a second's worth more.
    engine.process_frames(1, 1.0);
    deliver_snapshot(listed);
    EXPECT_EQ(enemy_count(), burst + static_cast<int32_t>(EnemyManager::SNAPSHOT_ENEMIES_PER_SECOND));
    for (int32_t index = 0; index < enemy_count(); ++index) {
        EXPECT_TRUE(child(index)->is_alive()) << "listed enemies are not killed for the ones not made";
    }
}

// Eighty frames of one second each earn many more tokens than the cap allows, yet the count stops
// at MAX_ENEMIES_FROM_SNAPSHOTS.
TEST_F(EnemyManagerTest, SnapshotsMakeNoMoreEnemiesThanTheCapAndStillMoveThem) {
    add_non_owner_manager();
    std::vector<flatice::EnemyLocation> listed;
    list_new_ids(listed, static_cast<int64_t>(EnemyManager::MAX_ENEMIES_FROM_SNAPSHOTS) + 300);
    // Long frames earn the rate's tokens fast; the cap holds however long the flood goes on.
    for (int snapshot = 0; snapshot < 80; ++snapshot) {
        deliver_snapshot(listed);
        engine.process_frames(1, 1.0);
    }

    EXPECT_EQ(enemy_count(), static_cast<int32_t>(EnemyManager::MAX_ENEMIES_FROM_SNAPSHOTS));
    EXPECT_GE(engine.count_log_messages("enemies are here already", "WARNING"), 1u);

    // Enemies already here still follow their records.
    listed.front() = record(1, Vector3(50, 0, 0));
    deliver_snapshot(listed);
    // A target is set so the enemy runs its physics frame. The report at (50, 0, 0) lies more than
    // 30 units from the origin, so it is placed there directly.
    child(0)->set_target_player(soldier(LOCAL_PLAYER, Vector3()));
    engine.physics_ticks(1, FRAME);
    EXPECT_EQ(child(0)->get_global_position(), Vector3(50, 0, 0));
    EXPECT_EQ(enemy_count(), static_cast<int32_t>(EnemyManager::MAX_ENEMIES_FROM_SNAPSHOTS));
}

// Datagrams may come out of order: an older snapshot that left an enemy out kills it here, and a
// later one listing it alive brings it back; a death this peer saw keeps it dead.
TEST_F(EnemyManagerTest, AnEnemyLeftOutByALateSnapshotComesBackUnlessItsDeathWasSeen) {
    add_non_owner_manager();
    const std::vector<flatice::EnemyLocation> newer{record(5, Vector3()), record(6, Vector3(2, 0, 0)),
                                                    record(7, Vector3(4, 0, 0))};
    // The newer snapshot arrives first and makes 5, 6 and 7.
    deliver_snapshot(newer);
    // The older snapshot, without 6 and 7, arrives late.
    deliver_snapshot({record(5, Vector3())});
    ASSERT_TRUE(child(1)->is_dead());
    ASSERT_TRUE(child(2)->is_dead());
    // 7's death is confirmed by a peer while it is dying here.
    deliver(303, death_bytes(7));
    engine.process_frames(1, 3.0); // longer than any enemy's "Death"
    ASSERT_EQ(enemy_count(), 1);

    // Resending the newer list makes 6 again as a live enemy, but not 7.
    deliver_snapshot(newer);

    ASSERT_EQ(enemy_count(), 2);
    EXPECT_EQ(child(1)->get_id(), 6) << "left out only by a late snapshot: back";
    EXPECT_TRUE(child(1)->is_alive());
    EXPECT_EQ(manager->find_enemy(7), std::nullopt) << "its death was seen here";
}

// The death message may also come after the enemy left: it still keeps the id dead.
TEST_F(EnemyManagerTest, ADeathMessageAfterALeftOutEnemyIsGoneKeepsItDead) {
    add_non_owner_manager();
    deliver_snapshot({record(5, Vector3()), record(6, Vector3(2, 0, 0))});
    deliver_snapshot({record(5, Vector3())});
    engine.process_frames(1, 3.0);
    ASSERT_EQ(enemy_count(), 1);

    // This death arrives after 6's node is gone, and it still stops the snapshot after it from
    // making 6 again.
    deliver(303, death_bytes(6));
    deliver_snapshot({record(5, Vector3()), record(6, Vector3(2, 0, 0))});

    EXPECT_EQ(enemy_count(), 1);
    EXPECT_EQ(manager->find_enemy(6), std::nullopt);
}

TEST_F(EnemyManagerTest, RepeatedRecordInOneSnapshotMakesOneEnemy) {
    add_non_owner_manager();

    // Two records with id 5 in one snapshot: only one enemy is made for that id.
    deliver_snapshot({record(5, Vector3()), record(5, Vector3(1, 0, 0))});

    EXPECT_EQ(enemy_count(), 1);
}

} // namespace
