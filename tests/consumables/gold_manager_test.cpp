/*
 * Exercises the gold monitor. Enemy deaths drop jewels at height 20, pick-ups add each jewel's
 * value to a score that the manager, the session and a label all show, and peers send the same
 * events through a queued inbox. Local deaths and pick-ups arrive as global signals and take
 * effect at once. Peer messages pass through unsafe_process_network_event and are applied only in
 * processed frames, at most MAX_MESSAGES_PER_FRAME per frame and never while offline. The tests
 * pin these rules: one jewel per id, received scores taken only when larger, saturating pick-up
 * sums, rejection of non-finite and far positions, and a jewel cap whose warning is rate limited.
 */
#include "fake_game_message_bus.hpp"
#include "gameplay_fixture.hpp"
#include "received_event.hpp"
#include "recording_gateway.hpp"

#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/node3d.hpp>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "assets/consumables/gold.h"
#include "assets/enemies/enemy.h"
#include "control/damage_indicator.h"
#include "multiplayer/events/enemy_died.h"
#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/gold_collected.h"
#include "multiplayer/events/gold_spawned.h"
#include "multiplayer/events/heartbeat_event.h"
#include "network_event_monitors/gold_manager.h"

namespace {

using namespace godot;
using flatice::GAME_MESSAGE_TYPE;

constexpr std::int32_t JEWEL_VALUE = 10; // the jewel scene's "gold_value"
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();
// The two 32-bit limits feed the rows that check saturating score arithmetic and the largest
// received score.
constexpr std::int32_t INT_MAX32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t INT_MIN32 = std::numeric_limits<std::int32_t>::min();

// The recorded bytes are read as a GameMessage root without verification. Callers then take the
// union member they expect.
const flatice::GameMessage *root_of(const test_support::RecordingGateway::Bytes &bytes) {
    return flatbuffers::GetRoot<flatice::GameMessage>(bytes.data());
}

// The gold monitor as the game screen holds it: a score label starting at "0" and a container
// for the jewels; what it announces goes to a recording gateway.
class GoldManagerTest : public test_support::GameplayTest {
protected:
    void SetUp() override {
        GameplayTest::SetUp();
        test_support::register_classes<Gold, GoldManager, DamageIndicator, Enemy>();
    }

    // Apart from the session setup, the manager is assembled in the same order as the spear
    // fixture: children and bus first, then the tree, then the gateway.
    void start(bool online) {
        if (online) {
            set_online_session(true);
        } else {
            set_offline_session();
        }
        manager = memnew(GoldManager);
        manager->set_name("GoldManager");
        label = memnew(Label);
        label->set_name(GoldManager::GOLD_LABEL_NAME);
        // The label starts at "0", so expect_score(0) holds before anything has been collected.
        label->set_text("0");
        manager->add_child(label);
        container = memnew(Node3D);
        container->set_name(GoldManager::GOLD_CONTAINER_NAME);
        manager->add_child(container);
        manager->set_game_message_bus(&bus);
        engine.add_to_root(manager);
        manager->set_network_message_gateway(&gateway);
    }

    // The signal is emitted synchronously, so a local drop and its announcement exist as soon as
    // this call returns.
    void enemy_died(std::int64_t enemy_id, const Vector3 &position) {
        carrier->emit_signal(GlobalSignalCarrier::SIGNAL_ENEMY_DIED, enemy_id, position);
    }

    void gold_collected(std::int64_t gold_id) {
        carrier->emit_signal(GlobalSignalCarrier::SIGNAL_GOLD_COLLECTED, gold_id);
    }

    void receive(const game_events::GameEvent &event) {
        manager->unsafe_process_network_event(test_support::received_event(REMOTE_PLAYER, event));
    }

    // Jewels still in the scene once the frame's deletions have run.
    std::int32_t jewels_after_frame() {
        engine.process_frames(1);
        return container->get_child_count();
    }

    // Jewels are named by their id in decimal, so a lookup by that name yields null once the jewel
    // is gone or was never made.
    Gold *jewel(std::int64_t gold_id) const {
        return Object::cast_to<Gold>(container->get_node_or_null(NodePath(String::num_int64(gold_id))));
    }

    // The score must agree in all three places it is kept: the manager, the session, and the label
    // text.
    void expect_score(std::int32_t score) const {
        EXPECT_EQ(manager->get_game_score(), score);
        EXPECT_EQ(session->get_game_score(), score);
        EXPECT_EQ(std::string(label->get_text().utf8().get_data()), std::to_string(score));
    }

    test_support::FakeGameMessageBus bus;
    test_support::RecordingGateway gateway;
    GoldManager *manager = nullptr;
    Label *label = nullptr;
    Node3D *container = nullptr;
};

TEST_F(GoldManagerTest, AnEnemyDeathDropsOneJewelAtHeightTwentyAndAnnouncesItOnce) {
    start(false);

    enemy_died(7, Vector3(3.0F, 1.5F, -4.0F));
    enemy_died(7, Vector3(3.0F, 1.5F, -4.0F));

    ASSERT_EQ(container->get_child_count(), 1);
    Gold *gold = jewel(7);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->get_id(), 7);
    EXPECT_EQ(gold->get_global_position(), Vector3(3.0F, 20.0F, -4.0F));
    const auto sent = gateway.messages();
    ASSERT_EQ(sent.size(), 1U);
    const flatice::GoldSpawned *drop = root_of(sent[0])->message_as_GOLD_SPAWNED();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->gold_id(), 7);
    EXPECT_EQ(game_events::GameEvent::deserialise_vector3(drop->position()), Vector3(3.0F, 20.0F, -4.0F));
}

// A real troll is killed with die(false), and a 2-second frame lets its death finish. The jewel
// appears at the troll's x and z, raised to y 20.
TEST_F(GoldManagerTest, AnEnemyThatFinishesDyingDropsItsJewelWhereItDied) {
    start(false);
    Enemy *enemy = instance<Enemy>("res://assets/enemies/troll/troll.tscn");
    ASSERT_NE(enemy, nullptr);
    enemy->set_enemy_id(31);
    engine.add_to_root(enemy);
    enemy->set_global_position(Vector3(-2.0F, 0.0F, 5.0F));

    ASSERT_TRUE(enemy->die(false));
    engine.process_frames(1, 2.0); // longer than the troll's "Death"

    Gold *gold = jewel(31);
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->get_global_position(), Vector3(-2.0F, 20.0F, 5.0F));
}

struct DropOrderCase {
    const char *name;
    bool local_death_first;
    std::size_t announcements;
};

void PrintTo(const DropOrderCase &c, std::ostream *os) {
    *os << c.name;
}

class GoldDropOrderTest : public GoldManagerTest, public ::testing::WithParamInterface<DropOrderCase> {};

// Whichever comes first, the local death or the peer's announcement, the jewel exists once; only
// a local drop is announced.
TEST_P(GoldDropOrderTest, EachJewelExistsOncePerPeer) {
    // Both orderings share id 12. A local death followed by the peer's drop announces once, while
    // the peer's drop followed by a local death announces nothing.
    const DropOrderCase &c = GetParam();
    start(true);
    const game_events::GoldSpawned peer_drop(12, Vector3(1.0F, 20.0F, 1.0F));
    if (c.local_death_first) {
        enemy_died(12, Vector3(1.0F, 0.0F, 1.0F));
        receive(peer_drop);
        engine.process_frames(1);
    } else {
        receive(peer_drop);
        engine.process_frames(1);
        enemy_died(12, Vector3(1.0F, 0.0F, 1.0F));
    }

    EXPECT_EQ(container->get_child_count(), 1);
    EXPECT_NE(jewel(12), nullptr);
    EXPECT_EQ(gateway.messages().size(), c.announcements);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldDropOrderTest,
                         ::testing::Values(DropOrderCase{"LocalDeathThenPeerDrop", true, 1},
                                           DropOrderCase{"PeerDropThenLocalDeath", false, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// Clearing the gateway drops the earlier drop announcement, so only the pick-up traffic is
// compared. The second pick-up in the same frame adds nothing, and exactly one GOLD_COLLECTED then
// one GAME_SCORE_UPDATED carrying 10 are sent.
TEST_F(GoldManagerTest, TwoPickUpsInOneFrameCountOnceAndAnnounceOnePair) {
    start(false);
    enemy_died(7, Vector3());
    gateway.clear();

    gold_collected(7);
    gold_collected(7);

    expect_score(JEWEL_VALUE);
    EXPECT_EQ(gateway.types(), (std::vector<GAME_MESSAGE_TYPE>{flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED,
                                                               flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED}));
    const auto sent = gateway.messages();
    ASSERT_EQ(sent.size(), 2U);
    EXPECT_EQ(root_of(sent[0])->message_as_GOLD_COLLECTED()->gold_id(), 7);
    EXPECT_EQ(root_of(sent[1])->message_as_GAME_SCORE_UPDATED()->score(), JEWEL_VALUE);
    EXPECT_EQ(jewels_after_frame(), 0);
}

// Once jewel 7 has been collected, neither create_gold nor another death with id 7 makes it again,
// so the collected id is remembered. The score stays at 10.
TEST_F(GoldManagerTest, ACollectedJewelIsNotCreatedAgain) {
    start(false);
    enemy_died(7, Vector3());
    gold_collected(7);
    ASSERT_EQ(jewels_after_frame(), 0);

    manager->create_gold(7, Vector3(0.0F, 20.0F, 0.0F));
    enemy_died(7, Vector3());

    EXPECT_EQ(container->get_child_count(), 0);
    expect_score(JEWEL_VALUE);
}

// Picking up id 9 before any jewel 9 exists sends nothing and records nothing. A later drop of 9
// can still be picked up for 10.
TEST_F(GoldManagerTest, APickUpOfAJewelNotHereChangesNothingAndIsNotRemembered) {
    start(false);

    gold_collected(9);
    EXPECT_TRUE(gateway.messages().empty());
    expect_score(0);

    enemy_died(9, Vector3());
    gold_collected(9);
    expect_score(JEWEL_VALUE);
}

// A peer's pick-up of a jewel held here adds its value and is announced onward as a pick-up
// followed by the new score. A pick-up of id 5, which is not here, is ignored.
TEST_F(GoldManagerTest, APeersPickUpCountsAJewelHeldHereAndIsAnnouncedInTurn) {
    start(true);
    enemy_died(4, Vector3());
    gateway.clear();

    receive(game_events::GoldCollected(4));
    receive(game_events::GoldCollected(5)); // not here: nothing
    engine.process_frames(1);

    expect_score(JEWEL_VALUE);
    EXPECT_EQ(gateway.types(), (std::vector<GAME_MESSAGE_TYPE>{flatice::GAME_MESSAGE_TYPE_GOLD_COLLECTED,
                                                               flatice::GAME_MESSAGE_TYPE_GAME_SCORE_UPDATED}));
    EXPECT_EQ(jewels_after_frame(), 0);
}

// held is set through update_game_score before the peer's score arrives. A received score replaces
// it only when strictly larger, so 30 against 30 stays 30 and -5 is ignored.
struct ScoreCase {
    const char *name;
    std::int32_t held;
    std::int32_t received;
    std::int32_t expected;
};

void PrintTo(const ScoreCase &c, std::ostream *os) {
    *os << c.name;
}

class ReceivedScoreTest : public GoldManagerTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ReceivedScoreTest, KeepsTheLargerScoreAndAnnouncesNothing) {
    const ScoreCase &c = GetParam();
    start(true);
    manager->update_game_score(c.held);

    receive(game_events::GameScoreUpdated(c.received));
    engine.process_frames(1);

    expect_score(c.expected);
    EXPECT_TRUE(gateway.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceivedScoreTest,
                         ::testing::Values(ScoreCase{"SmallerIsIgnored", 30, 25, 30},
                                           ScoreCase{"LargerIsTaken", 30, 40, 40},
                                           ScoreCase{"EqualIsIgnored", 30, 30, 30},
                                           ScoreCase{"NegativeIsIgnored", 30, -5, 30},
                                           ScoreCase{"TheLargestIsTaken", 30, INT_MAX32, INT_MAX32}),
                         [](const auto &row) { return std::string(row.param.name); });

// The jewel's value is added with saturation: INT_MAX32 - 3 plus 10 gives INT_MAX32, and INT_MIN32
// + 3 plus -10 gives INT_MIN32.
struct PickUpScoreCase {
    const char *name;
    std::int32_t held;
    std::int32_t jewel_value;
    std::int32_t expected;
};

void PrintTo(const PickUpScoreCase &c, std::ostream *os) {
    *os << c.name;
}

class PickUpScoreTest : public GoldManagerTest, public ::testing::WithParamInterface<PickUpScoreCase> {};

TEST_P(PickUpScoreTest, AddsTheJewelsValueWithoutOverflowing) {
    const PickUpScoreCase &c = GetParam();
    start(false);
    manager->update_game_score(c.held);
    enemy_died(3, Vector3());
    ASSERT_NE(jewel(3), nullptr);
    // The jewel's gold value is overwritten before the pick-up, so the sum uses the row's value
    // instead of the scene's 10.
    jewel(3)->set_gold_value(c.jewel_value);

    gold_collected(3);

    expect_score(c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PickUpScoreTest,
                         ::testing::Values(PickUpScoreCase{"Adds", 30, 10, 40},
                                           PickUpScoreCase{"StopsAtTheLargestScore", INT_MAX32 - 3, 10, INT_MAX32},
                                           PickUpScoreCase{"ANegativeValueStopsAtTheSmallest", INT_MIN32 + 3, -10,
                                                           INT_MIN32}),
                         [](const auto &row) { return std::string(row.param.name); });

// Seven messages are queued: a heartbeat, an enemy death, then five drops. The first frame applies
// five of them, the two others and three drops, giving 3 jewels, and the next frame applies the
// remaining two drops. Messages the manager does not turn into jewels still use up the per-frame
// budget.
TEST_F(GoldManagerTest, AppliesAtMostFiveReceivedMessagesPerFrameWhateverTheirKind) {
    start(true);
    receive(game_events::HeartbeatEvent(REMOTE_PLAYER, 1));
    receive(game_events::EnemyDied(1));
    for (std::int64_t id = 100; id < 105; ++id) {
        receive(game_events::GoldSpawned(id, Vector3(0.0F, 20.0F, 0.0F)));
    }

    engine.process_frames(1);
    EXPECT_EQ(container->get_child_count(), 3);
    engine.process_frames(1);
    EXPECT_EQ(container->get_child_count(), 5);
}

// Five drops are applied in the first frame and the remaining two in the second. Drops received
// from a peer are never announced back.
TEST_F(GoldManagerTest, SevenDropsQueuedAtOnceTakeTwoFrames) {
    start(true);
    for (std::int64_t id = 100; id < 107; ++id) {
        receive(game_events::GoldSpawned(id, Vector3(0.0F, 20.0F, 0.0F)));
    }

    engine.process_frames(1);
    EXPECT_EQ(container->get_child_count(), 5);
    engine.process_frames(1);
    EXPECT_EQ(container->get_child_count(), 7);
    EXPECT_TRUE(gateway.messages().empty()) << "received drops are not announced";
}

// An EnemyDied message in the inbox is not one of the kinds this manager applies. An unverified
// message reads as type NONE.
struct UnknownKindCase {
    const char *name;
    bool verified;
    std::string expected_line;
};

void PrintTo(const UnknownKindCase &c, std::ostream *os) {
    *os << c.name;
}

class GoldUnknownKindTest : public GoldManagerTest, public ::testing::WithParamInterface<UnknownKindCase> {};

TEST_P(GoldUnknownKindTest, IsLoggedAtCriticalAndDropped) {
    const UnknownKindCase &c = GetParam();
    start(true);
    manager->unsafe_process_network_event(c.verified
                                              ? test_support::received_event(REMOTE_PLAYER, game_events::EnemyDied(1))
                                              : test_support::unverified_message(REMOTE_PLAYER));
    engine.process_frames(1);

    EXPECT_EQ(engine.count_log_messages(c.expected_line, "CRITICAL"), 1U);
    EXPECT_EQ(container->get_child_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoldUnknownKindTest,
    ::testing::Values(UnknownKindCase{"AnotherKind", true, "Unhandled event type: GAME_MESSAGE_TYPE_ENEMY_DIED"},
                      UnknownKindCase{"NoKind", false, "Unhandled event type: GAME_MESSAGE_TYPE_NONE"}),
    [](const auto &row) { return std::string(row.param.name); });

// Each row makes one coordinate NaN or infinite while the others stay finite.
struct PositionCase {
    const char *name;
    Vector3 position;
};

void PrintTo(const PositionCase &c, std::ostream *os) {
    *os << c.name;
}

class GoldNonFiniteTest : public GoldManagerTest, public ::testing::WithParamInterface<PositionCase> {};

// A peer's drop at such a position creates no jewel and logs exactly one "not finite" warning.
TEST_P(GoldNonFiniteTest, APeersDropThereIsDropped) {
    start(true);
    receive(game_events::GoldSpawned(8, GetParam().position));
    engine.process_frames(1);

    EXPECT_EQ(container->get_child_count(), 0);
    EXPECT_EQ(engine.count_log_messages("not finite", "WARNING"), 1U);
}

// A local death at such a position drops no jewel and announces nothing. No frame is needed
// because the signal acts at once.
TEST_P(GoldNonFiniteTest, ADeathThereDropsNothing) {
    start(true);
    enemy_died(8, GetParam().position);

    EXPECT_EQ(container->get_child_count(), 0);
    EXPECT_TRUE(gateway.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldNonFiniteTest,
                         ::testing::Values(PositionCase{"NaNX", Vector3(NaN, 20.0F, 0.0F)},
                                           PositionCase{"InfiniteZ", Vector3(0.0F, 20.0F, INF)},
                                           PositionCase{"MinusInfiniteX", Vector3(-INF, 20.0F, 0.0F)}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(GoldManagerTest, AFloodOfPeerDropsStopsAtTheJewelCap) {
    start(true);
    // Messages are queued in batches of MAX_MESSAGES_PER_FRAME with a frame after each full batch,
    // and the last frame applies the remainder. The per-frame budget therefore leaves nothing
    // waiting, and only the jewel cap limits the count.
    constexpr std::int64_t flood = GoldManager::MAX_JEWELS + 20;
    // A frame's worth at a time, as an inbox that is drained every frame takes them.
    for (std::int64_t id = 1; id <= flood; ++id) {
        receive(game_events::GoldSpawned(id, Vector3(0.0F, 20.0F, 0.0F)));
        if (id % GoldManager::MAX_MESSAGES_PER_FRAME == 0) {
            engine.process_frames(1);
        }
    }
    engine.process_frames(1);

    EXPECT_EQ(static_cast<std::size_t>(container->get_child_count()), GoldManager::MAX_JEWELS);
    EXPECT_EQ(engine.count_log_messages("jewels lie in the scene already", "WARNING"), 1U);

    // A pick-up makes room for the next drop.
    gold_collected(1);
    ASSERT_EQ(static_cast<std::size_t>(jewels_after_frame()), GoldManager::MAX_JEWELS - 1);
    receive(game_events::GoldSpawned(flood + 1, Vector3(0.0F, 20.0F, 0.0F)));
    engine.process_frames(1);
    EXPECT_NE(jewel(flood + 1), nullptr);
}

// A peer that keeps the scene at the cap, freeing one jewel with a pick-up and then sending two
// drops (the first fits, the second does not), starts a new spell at the cap every other frame:
// its line still comes at most once a second.
TEST_F(GoldManagerTest, APickUpAndTwoDropsAtTheCapLeaveAboutOneLineASecond) {
    start(true);
    std::int64_t next_id = 1;
    // The cap is filled through local deaths, which create jewels synchronously, so no frame is
    // needed before the rounds start.
    for (; next_id <= static_cast<std::int64_t>(GoldManager::MAX_JEWELS); ++next_id) {
        enemy_died(next_id, Vector3(1.0F, 0.0F, 2.0F));
    }
    ASSERT_EQ(static_cast<std::size_t>(container->get_child_count()), GoldManager::MAX_JEWELS);

    constexpr int ROUNDS = 50;
    const auto began = std::chrono::steady_clock::now();
    std::int64_t picked = 1;
    for (int round = 0; round < ROUNDS; ++round) {
        // Skips ids that were already picked or were refused at the cap, until it reaches one that
        // is still in the scene.
        while (jewel(picked) == nullptr) {
            ++picked;
        }
        receive(game_events::GoldCollected(picked));
        ASSERT_EQ(static_cast<std::size_t>(jewels_after_frame()), GoldManager::MAX_JEWELS - 1);
        receive(game_events::GoldSpawned(next_id++, Vector3(0.0F, 20.0F, 0.0F)));
        receive(game_events::GoldSpawned(next_id++, Vector3(0.0F, 20.0F, 0.0F)));
        ASSERT_EQ(static_cast<std::size_t>(jewels_after_frame()), GoldManager::MAX_JEWELS);
    }
    // Wall-clock time is measured around the rounds, and the number of warning lines may not
    // exceed 1 plus the seconds elapsed.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

    const std::size_t lines = engine.count_log_messages("jewels lie in the scene already", "WARNING");
    EXPECT_GE(lines, 1U);
    EXPECT_LE(static_cast<double>(lines), 1.0 + seconds) << ROUNDS << " spells at the cap in " << seconds << " s";
}

// Deaths here count toward the same cap: over it a death drops no jewel and announces none.
TEST_F(GoldManagerTest, DeathsHereStopAtTheJewelCapWithoutAnnouncing) {
    start(true);
    constexpr std::int64_t deaths = GoldManager::MAX_JEWELS + 20;
    for (std::int64_t id = 1; id <= deaths; ++id) {
        enemy_died(id, Vector3(1.0F, 0.0F, 2.0F));
    }

    EXPECT_EQ(static_cast<std::size_t>(container->get_child_count()), GoldManager::MAX_JEWELS);
    EXPECT_EQ(gateway.messages().size(), GoldManager::MAX_JEWELS);
    EXPECT_EQ(engine.count_log_messages("jewels lie in the scene already", "WARNING"), 1U);
    EXPECT_EQ(jewel(deaths), nullptr);
}

// A peer's drop far outside any world is dropped like one that is not finite.
TEST_F(GoldManagerTest, APeersDropOutOfBoundsIsNotMade) {
    start(true);
    receive(game_events::GoldSpawned(5, Vector3(3.0e30F, 20.0F, 0.0F)));
    receive(game_events::GoldSpawned(6, Vector3(0.0F, 20.0F, -2.0e5F)));
    receive(game_events::GoldSpawned(7, Vector3(9000.0F, 20.0F, -9000.0F)));
    engine.process_frames(1);

    EXPECT_EQ(jewel(5), nullptr);
    EXPECT_EQ(jewel(6), nullptr);
    EXPECT_NE(jewel(7), nullptr) << "within the bounds";
}

// Offline, the manager does not process frames, so the queued peer drop 50 is never made even
// after three frames. A local death and pick-up still give a score of 10.
TEST_F(GoldManagerTest, OfflineJewelsDropAndCountButTheInboxIsNeverDrained) {
    start(false);
    EXPECT_FALSE(manager->is_processing());
    receive(game_events::GoldSpawned(50, Vector3(0.0F, 20.0F, 0.0F)));

    enemy_died(51, Vector3());
    gold_collected(51);
    engine.process_frames(3);

    EXPECT_EQ(jewel(50), nullptr);
    expect_score(JEWEL_VALUE);
}

} // namespace
