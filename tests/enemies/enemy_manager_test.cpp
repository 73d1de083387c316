/*
 * Tests EnemyManager, the enemy monitor, against the fixture's engine, bus and session. It covers
 * the slots it binds, the message types it observes, and which session roles spawn, send snapshots
 * and process frames. It also covers where and with what a spawn is placed, lookups by id and by
 * nearness, retargeting when a player leaves, and snapshot and death handling. Most tests set the
 * session and bus fields first, then call add_manager, so the manager starts in that role.
 * Snapshots are checked through sent_records, which serialises the event and reads its records
 * back.
 */
#include "enemy_fixture.hpp"

#include "util/function_name_resolver.h"
#include "util/gd_util.h"

#include <godot_standin/class_db_introspection.hpp>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using namespace godot;
using namespace enemies_test;

// The lobby owner's snapshot as it goes on the wire, read back.
std::vector<flatice::EnemyLocation> sent_records(const std::unique_ptr<game_events::GameEvent> &event) {
    // The event is serialised exactly as for sending, then read back in place with GetRoot.
    flatbuffers::FlatBufferBuilder builder;
    const game_events::SerialisedMessage message = event->serialise(builder);
    const auto *root = flatbuffers::GetRoot<flatice::GameMessage>(message.first);
    // A snapshot must carry the ENEMY_LOCATIONS type; with any other type,
    // message_as_ENEMY_LOCATIONS gives null.
    EXPECT_EQ(root->message_type(), flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS);
    const auto *locations = root->message_as_ENEMY_LOCATIONS()->locations();
    // EmptyContainerSendsAnEmptyList relies on this: no enemies must still give a present,
    // zero-length vector rather than an absent field.
    EXPECT_NE(locations, nullptr) << "an empty list is still a list";
    std::vector<flatice::EnemyLocation> records;
    // The list is read only when present, so a missing list fails the expectation above instead of
    // crashing here.
    if (locations != nullptr) {
        for (const flatice::EnemyLocation *location : *locations) {
            // Each record is copied out by value, so the result does not point into the buffer
            // read here.
            records.push_back(*location);
        }
    }
    return records;
}

// Each class in the list is registered first; the manager must then bind exactly two methods,
// timer tick first, and no properties or signals.
TEST(EnemyManagerClass, BindsItsTwoSlotsInOrder) {
    test_support::register_classes<DamageIndicator, Enemy, EnemyManager>();
    const std::vector<standin::BoundMethodInfo> methods =
        standin::ClassDBIntrospection::get_method_list(EnemyManager::get_class_static());

    ASSERT_EQ(methods.size(), 2u);
    // Expected names come from the member pointers, so renaming either method is followed here.
    EXPECT_EQ(String(methods[0].name),
              String(FunctionNameResolver::resolve<EnemyManager, &EnemyManager::on_enemy_spawn_timer_tick>()));
    EXPECT_EQ(String(methods[1].name),
              String(FunctionNameResolver::resolve<EnemyManager, &EnemyManager::on_enemy_died>()));
    EXPECT_TRUE(standin::ClassDBIntrospection::get_property_list(EnemyManager::get_class_static()).empty());
    EXPECT_TRUE(standin::ClassDBIntrospection::get_signal_list(EnemyManager::get_class_static()).empty());
}

TEST_F(EnemyManagerTest, ObservesSnapshotsAndDeaths) {
    add_manager();
    // Comparing as sets ignores order but still fails on a missing or extra message type.
    EXPECT_EQ(manager->get_observed_events(),
              (std::unordered_set<flatice::GAME_MESSAGE_TYPE>{flatice::GAME_MESSAGE_TYPE_ENEMY_LOCATIONS,
                                                              flatice::GAME_MESSAGE_TYPE_ENEMY_DIED}));
}

// One session role and what the manager must do in it: spawn, send snapshots, and process frames
// to drain its inbox.
struct RoleCase {
    const char *name;
    bool owner;
    bool online;
    bool spawns;
    bool sends_snapshots;
    bool drains_inbox;
};

void PrintTo(const RoleCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyManagerRoleTest : public EnemyManagerTest, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(EnemyManagerRoleTest, SpawnsAndSendsOnlyOnTheOwnerAndDrainsOnlyOnline) {
    const RoleCase &c = GetParam();
    // Online sessions list both players; the owner argument decides which side holds the lobby.
    set_session(LOCAL_PLAYER, c.online ? std::vector<int64_t>{LOCAL_PLAYER, REMOTE_PLAYER} : std::vector{LOCAL_PLAYER},
                c.owner ? LOCAL_PLAYER : REMOTE_PLAYER);
    // The bus mirrors the session, because add_manager, called afterwards, reads the role from
    // these fields.
    bus.lobby_owner = c.owner;
    bus.playing_online = c.online;
    bus.lobby_owner_id = c.owner ? LOCAL_PLAYER : REMOTE_PLAYER;
    // A soldier is present so that timer spawns have a player to place themselves by.
    soldier(LOCAL_PLAYER, Vector3());

    // The role is read when the manager is added, so everything above must come first; 0.5 is the
    // spawn wait the frame count below is sized for.
    add_manager(0.5);

    // Spawning is on exactly when the spawn timer runs.
    EXPECT_EQ(!spawn_timer->is_stopped(), c.spawns);
    EXPECT_EQ(manager->is_serialisation_enabled_for_this_instance(), c.sends_snapshots);
    // Only the online roles process frames; physics processing is off in all three roles.
    EXPECT_EQ(manager->is_processing(), c.drains_inbox);
    EXPECT_FALSE(manager->is_physics_processing());
    // Two periods of the spawn timer.
    engine.process_frames(62, FRAME);
    // Two timer periods give two enemies where the timer runs, and none elsewhere.
    EXPECT_EQ(enemy_count(), c.spawns ? 2 : 0);
}

// OfflineOwner spawns and sends but does not drain; OnlineOwner does all three; OnlineNonOwner
// only drains.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyManagerRoleTest,
                         ::testing::Values(RoleCase{"OfflineOwner", true, false, true, true, false},
                                           RoleCase{"OnlineOwner", true, true, true, true, true},
                                           RoleCase{"OnlineNonOwner", false, true, false, false, true}),
                         [](const auto &row) { return std::string(row.param.name); });

// With the random player at (5, 2, -3), each spawn must sit at y 2 and 12 away on the horizontal
// plane. It must also chase that player, have a type from 0 to 2, and be named after its id.
TEST_F(EnemyManagerTest, SpawnPlacesTheEnemyTwelveFromARandomPlayerAtItsHeightChasingIt) {
    set_offline_session();
    Node3D *player = soldier(LOCAL_PLAYER, Vector3(5, 2, -3));
    // With random_player set, the bus answers every random-player query with this soldier.
    bus.random_player = player;
    add_manager();

    std::set<std::uint32_t> types;
    for (int spawn = 0; spawn < 30; ++spawn) {
        // The tick is called directly, so thirty spawns need no frames to pass.
        manager->on_enemy_spawn_timer_tick();
        // The newest enemy is the last child.
        Enemy *enemy = child(enemy_count() - 1);
        ASSERT_NE(enemy, nullptr);
        const Vector3 offset = enemy->get_global_position() - player->get_global_position();
        EXPECT_FLOAT_EQ(offset.y, 0.0F);
        EXPECT_NEAR(Vector2(offset.x, offset.z).length(), 12.0F, 1e-4F);
        EXPECT_TRUE(enemy->is_targeting_player(LOCAL_PLAYER));
        EXPECT_LE(enemy->get_enemy_type(), 2u);
        types.insert(enemy->get_enemy_type());
        EXPECT_EQ(enemy->get_name(), StringName(String::num_int64(enemy->get_id())));
    }
    // Each spawn asks for a random player exactly once.
    EXPECT_EQ(bus.random_player_queries, 30);
    EXPECT_EQ(types.size(), 3u) << "each kind is drawn (30 draws miss one with chance below 1e-5)";
}

// With no players, spawns are placed around the origin: 12 away horizontally at y 0, targeting id
// 0. One physics tick then shows the enemy does not move.
TEST_F(EnemyManagerTest, SpawnWithoutAnyPlayerPlacesATargetlessEnemyTwelveFromTheOrigin) {
    set_offline_session();
    add_manager();

    manager->on_enemy_spawn_timer_tick();
    engine.physics_ticks(1, FRAME);

    ASSERT_EQ(enemy_count(), 1);
    Enemy *enemy = child(0);
    const Vector3 position = enemy->get_global_position();
    EXPECT_FLOAT_EQ(position.y, 0.0F);
    EXPECT_NEAR(Vector2(position.x, position.z).length(), 12.0F, 1e-4F);
    EXPECT_TRUE(enemy->is_targeting_player(0));
    EXPECT_EQ(enemy->get_velocity(), Vector3()) << "it stands still";
}

// The id counter outlives the manager: a second manager carries on from the first, so after two
// spawns the next id is first + 2.
TEST_F(EnemyManagerTest, SpawnedIdsRiseByOneAndGoOnInTheNextGame) {
    set_offline_session();
    add_manager();
    manager->on_enemy_spawn_timer_tick();
    manager->on_enemy_spawn_timer_tick();
    const int64_t first = child(0)->get_id();
    EXPECT_GE(first, 1);
    EXPECT_EQ(child(1)->get_id(), first + 1);

    // The next game: a new monitor, the same process.
    memdelete(manager);
    // child(0) below must be the new game's first spawn, as its id shows.
    add_manager();
    manager->on_enemy_spawn_timer_tick();

    EXPECT_EQ(child(0)->get_id(), first + 2);
}

// A type passed to create_enemy and the root node name of the scene it must instantiate.
struct CreateCase {
    const char *name;
    std::uint32_t type;
    const char *scene_root;
};

void PrintTo(const CreateCase &c, std::ostream *os) {
    *os << c.name;
}

class EnemyManagerCreateTest : public EnemyManagerTest, public ::testing::WithParamInterface<CreateCase> {};

// create_enemy only builds the enemy. It is not in the tree yet, it takes the scene root's name,
// and it keeps the type exactly as passed.
TEST_P(EnemyManagerCreateTest, InstantiatesTheSceneOfTheTypeAndKeepsTheTypeGiven) {
    add_manager();

    Enemy *enemy = manager->create_enemy(GetParam().type);

    ASSERT_NE(enemy, nullptr);
    EXPECT_FALSE(enemy->is_inside_tree());
    EXPECT_EQ(enemy->get_name(), StringName(GetParam().scene_root));
    EXPECT_EQ(enemy->get_enemy_type(), GetParam().type);
    memdelete(enemy);
}

// Types 0, 1 and 2 each pick their own scene; 7, like any other value, falls back to the Troll
// scene but keeps 7 as its type.
INSTANTIATE_TEST_SUITE_P(Cases, EnemyManagerCreateTest,
                         ::testing::Values(CreateCase{"Balloctopus", 0, "Balloctopus"},
                                           CreateCase{"ShadowBat", 1, "Shadowbat"}, CreateCase{"Troll", 2, "Troll"},
                                           CreateCase{"AnyOtherTypeIsATroll", 7, "Troll"}),
                         [](const auto &row) { return std::string(row.param.name); });

class EnemyManagerQueryTest : public EnemyManagerTest {
protected:
    // Builds a Troll with the given id and adds it to the manager's container at the given
    // position; set_enemy_id also names the node after the id.
    Enemy *add_enemy(int64_t id, const Vector3 &position) {
        Enemy *enemy = manager->create_enemy(Enemy::TROLL);
        enemy->set_enemy_id(id);
        container->add_child(enemy);
        // The position is set after the enemy joins the container, so it is a global position
        // within the tree.
        enemy->set_global_position(position);
        return enemy;
    }
};

// A Node3D named "32" in the container is not an Enemy. It must be neither found by id nor listed
// in a snapshot.
TEST_F(EnemyManagerQueryTest, FindsAnEnemyByIdAndOnlyAnEnemy) {
    set_offline_session();
    add_manager();
    Enemy *enemy = add_enemy(31, Vector3());
    auto *impostor = memnew(Node3D);
    impostor->set_name("32");
    container->add_child(impostor);

    EXPECT_EQ(manager->find_enemy(31), std::optional<Enemy *>(enemy));
    EXPECT_EQ(manager->find_enemy(32), std::nullopt);
    EXPECT_EQ(manager->find_enemy(33), std::nullopt);
    // The impostor takes no part in the monitor's other walks either.
    EXPECT_EQ(sent_records(manager->serialise_state()).size(), 1u);
}

// Distances from the origin: id 1 (dead) at 1, ids 2 and 3 both at 3, id 4 at 5. Id 1 is skipped
// as dead, and id 2 wins the tie by coming first in child order.
TEST_F(EnemyManagerQueryTest, ClosestEnemySkipsTheDeadAndKeepsTheEarlierOfEquallyNearOnes) {
    set_offline_session();
    add_manager();
    // An empty container has no closest enemy.
    EXPECT_EQ(manager->get_enemy_closest_to_point(Vector3()), std::nullopt);
    Enemy *dead_nearest = add_enemy(1, Vector3(0, 0, 1));
    Enemy *earlier = add_enemy(2, Vector3(3, 0, 0));
    add_enemy(3, Vector3(0, 0, -3));
    add_enemy(4, Vector3(0, 5, 0));
    dead_nearest->die(false);

    EXPECT_EQ(manager->get_enemy_closest_to_point(Vector3()), std::optional<Enemy *>(earlier));
    earlier->die(false);
    // With id 2 dead as well, id 3 at distance 3 is nearest.
    EXPECT_EQ(manager->get_enemy_closest_to_point(Vector3()), manager->find_enemy(3));
    // From (0, 4, 0), id 4 is 1 away and id 3 is 5 away.
    EXPECT_EQ(manager->get_enemy_closest_to_point(Vector3(0, 4, 0)), manager->find_enemy(4));
}

// An enemy somewhere no distance can be measured to never wins, not even as the first child.
TEST_F(EnemyManagerQueryTest, ClosestEnemySkipsEnemiesAtNoFinitePosition) {
    set_offline_session();
    add_manager();
    // A NaN distance compares false both ways, so it must not win just by being the first
    // candidate; the infinite one must lose to id 3 at 20.
    add_enemy(1, Vector3(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    add_enemy(2, Vector3(0, std::numeric_limits<float>::infinity(), 0));
    add_enemy(3, Vector3(20, 0, 0));

    EXPECT_EQ(manager->get_enemy_closest_to_point(Vector3()), manager->find_enemy(3));
}

TEST_F(EnemyManagerQueryTest, NoLiveEnemyIsNoClosestEnemy) {
    set_offline_session();
    add_manager();
    add_enemy(1, Vector3(1, 0, 0))->die(false);

    EXPECT_EQ(manager->get_enemy_closest_to_point(Vector3()), std::nullopt);
}

// LOCAL_PLAYER stands at -10 and id 303 at +10. The west chaser at -8 is 2 from LOCAL_PLAYER, and
// the east chaser at 8 is 2 from 303, so each takes a different soldier.
TEST_F(EnemyManagerQueryTest, ChasersOfADepartedPlayerTakeTheSoldierNearestToThem) {
    set_online_session(true);
    add_manager();
    Node3D *departed = soldier(REMOTE_PLAYER, Vector3());
    Node3D *near_west = soldier(LOCAL_PLAYER, Vector3(-10, 0, 0));
    Node3D *near_east = soldier(303, Vector3(10, 0, 0));
    Enemy *west_chaser = add_enemy(1, Vector3(-8, 0, 0));
    west_chaser->set_target_player(departed);
    Enemy *east_chaser = add_enemy(2, Vector3(8, 0, 0));
    east_chaser->set_target_player(departed);
    Enemy *loyal = add_enemy(3, Vector3(-9, 0, 0));
    loyal->set_target_player(near_east);
    // The game screen takes the soldier out of the registry first.
    bus.players.erase(REMOTE_PLAYER);

    // Only enemies whose target id is REMOTE_PLAYER are retargeted, each picking from the registry
    // as it stands now.
    manager->player_disconnected(REMOTE_PLAYER);

    EXPECT_TRUE(west_chaser->is_targeting_player(LOCAL_PLAYER));
    EXPECT_TRUE(east_chaser->is_targeting_player(303));
    EXPECT_TRUE(loyal->is_targeting_player(303)) << "only the departed player's chasers change";
    (void)near_west;
}

// With the registry emptied, the departed player's chaser is left with target id 0 and no velocity
// after a physics tick.
TEST_F(EnemyManagerQueryTest, WithNobodyLeftTheChasersStandStill) {
    set_online_session(true);
    add_manager();
    Node3D *departed = soldier(REMOTE_PLAYER, Vector3());
    Enemy *chaser = add_enemy(1, Vector3(4, 0, 0));
    chaser->set_target_player(departed);
    bus.players.clear();

    manager->player_disconnected(REMOTE_PLAYER);
    engine.physics_ticks(1, FRAME);

    EXPECT_TRUE(chaser->is_targeting_player(0));
    EXPECT_EQ(chaser->get_velocity(), Vector3());
}

// An enemy with no target reports id 0, so a disconnect of id 0 gives it the nearest soldier, here
// LOCAL_PLAYER.
TEST_F(EnemyManagerQueryTest, TargetlessEnemiesCountAsChasingPlayerZero) {
    set_online_session(true);
    add_manager();
    soldier(LOCAL_PLAYER, Vector3(1, 0, 0));
    Enemy *targetless = add_enemy(1, Vector3());

    manager->player_disconnected(0);

    EXPECT_TRUE(targetless->is_targeting_player(LOCAL_PLAYER));
}

// Records follow child order (12, then 10), not id order. A dying enemy is still listed, with
// is_alive false and target id 0 because it has no target.
TEST_F(EnemyManagerQueryTest, SnapshotListsEveryEnemyInChildOrderWithItsState) {
    set_online_session(true);
    add_manager();
    Node3D *target = soldier(REMOTE_PLAYER, Vector3(0, 0, 9));
    Enemy *chasing = add_enemy(12, Vector3(1, 2, 3));
    chasing->set_enemy_type(Enemy::BALLOCTOPUS);
    chasing->set_target_player(target);
    Enemy *dying = add_enemy(10, Vector3(-4, 0, 0.5F));
    dying->set_enemy_type(Enemy::SHADOW_BAT);
    dying->die(false);

    const std::vector<flatice::EnemyLocation> records = sent_records(manager->serialise_state());

    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].id(), 12);
    EXPECT_EQ(records[0].type(), Enemy::BALLOCTOPUS);
    EXPECT_TRUE(records[0].is_alive());
    EXPECT_EQ(records[0].target_player_id(), REMOTE_PLAYER);
    // Positions pass through the message's vector form and must come back equal.
    EXPECT_EQ(game_events::GameEvent::deserialise_vector3(records[0].position()), Vector3(1, 2, 3));
    EXPECT_EQ(records[1].id(), 10);
    EXPECT_EQ(records[1].type(), Enemy::SHADOW_BAT);
    EXPECT_FALSE(records[1].is_alive()) << "a dying enemy is still listed";
    EXPECT_EQ(records[1].target_player_id(), 0);
    EXPECT_EQ(game_events::GameEvent::deserialise_vector3(records[1].position()), Vector3(-4, 0, 0.5F));
}

// No enemies still sends a message, carrying an empty list.
TEST_F(EnemyManagerTest, EmptyContainerSendsAnEmptyList) {
    set_offline_session();
    add_manager();

    EXPECT_TRUE(sent_records(manager->serialise_state()).empty());
}

// The monitor's handler runs before the watcher, which is connected later, so the watcher sees the
// enemy already out of the tree. The enemy is freed afterwards and is gone from lookups and
// snapshots.
TEST_F(EnemyManagerTest, EndOfADeathTakesTheEnemyOutOfTheContainerDuringTheSignal) {
    set_offline_session();
    // No spawn while the death runs.
    add_manager(1000.0);
    // A wait of 1000 keeps the timer from spawning during the death; the single enemy comes from
    // this direct tick.
    manager->on_enemy_spawn_timer_tick();
    Enemy *enemy = child(0);
    const int64_t id = enemy->get_id();
    const std::uint64_t instance_id = enemy->get_instance_id();
    // Connected after the monitor: it sees what the monitor has done.
    watch_deaths(enemy);

    enemy->die(false);
    // These frames let the death timer run out and the enemy be freed.
    engine.process_frames(100, FRAME);

    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0].id, id);
    EXPECT_FALSE(deaths[0].in_tree) << "removed while the signal ran, freed after";
    EXPECT_EQ(enemy_count(), 0);
    EXPECT_EQ(manager->find_enemy(id), std::nullopt);
    EXPECT_TRUE(is_freed(instance_id));
    EXPECT_TRUE(sent_records(manager->serialise_state()).empty());
}

// An ENEMY_DIED signal for an id that no enemy has leaves the one spawned enemy in place.
TEST_F(EnemyManagerTest, DeathOfAnEnemyElsewhereLeavesTheContainerAlone) {
    set_offline_session();
    add_manager();
    manager->on_enemy_spawn_timer_tick();

    GDUtil::emit_signal(carrier, GlobalSignalCarrier::SIGNAL_ENEMY_DIED, int64_t{987654}, Vector3());

    EXPECT_EQ(enemy_count(), 1);
}

} // namespace
