// The game screen in one process, started as a switch starts it: its tree entry registers the
// level's monitors and fills the message bus before their ready steps (a monitor asking an empty
// bus would throw), one soldier per session player stands at its spawn point, an offline game is
// played through the input actions, departures remove soldiers, the countdown, the server's
// messages and the four ends of a game switch to the game-over screen once, and leaving the tree
// undoes the registrations.
#include "game_screen_fixture.hpp"
#include "received_event.hpp"
#include "sample_messages.h"

#include "multiplayer/events/enemy_died.h"
#include "multiplayer/events/enemy_locations_event.h"
#include "multiplayer/events/falling_spear_spawned.h"
#include "multiplayer/events/game_score_updated.h"
#include "multiplayer/events/gold_collected.h"
#include "multiplayer/events/gold_spawned.h"
#include "multiplayer/events/heartbeat_event.h"
#include "multiplayer/events/heartbeat_player_disconnected.h"
#include "multiplayer/events/player_actioned_event.h"
#include "network_event_monitors/functional_game_message_bus.h"
#include "util/gd_util.h"

#include <flatbuffers/flatbuffers.h>
#include <godot_cpp/classes/camera3d.hpp>
#include <godot_cpp/classes/engine.hpp>
#include <godot_cpp/classes/label.hpp>
#include <godot_cpp/classes/node2d.hpp>
#include <godot_standin/class_access.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace godot;

namespace {

using test_support::game_player;

// The fixture's remote player, for the message table.
constexpr std::int64_t REMOTE_ID = 202;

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

using GameScreenTest = test_support::GameScreenTest;

TEST_F(GameScreenTest, SoldiersStandAtTheirSpawnPointsAndTheMonitorsFindTheBusFilledInTheirReadySteps) {
    set_online_session(true);
    ASSERT_NO_FATAL_FAILURE(connect_sync());
    GameScreen *game = start_game();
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
    // The screen's own parts: the voice goes to the peers, the countdown starts from the scene's
    // value and runs.
    EXPECT_EQ(voice->get_audio_process_mode(), AudioProcessManager::NETWORK);
    EXPECT_EQ(level->get_node<Label>("TimeRemainingLabel")->get_text(), "120");
    EXPECT_FALSE(timer("GameOverTimer")->is_stopped());
    EXPECT_FALSE(game->is_game_ending());
}

// Spawn indexes count from 0; one beyond the level's spawn points starts at the first.
TEST_F(GameScreenTest, APlayerBeyondTheSpawnPointsStartsAtTheFirst) {
    constexpr std::int64_t FIFTH_PLAYER = 505;
    set_session(LOCAL_PLAYER, {LOCAL_PLAYER, 202, 303, 404, FIFTH_PLAYER}, LOCAL_PLAYER);
    ASSERT_NO_FATAL_FAILURE(connect_sync());
    GameScreen *game = start_game();
    ASSERT_NE(game, nullptr);
    const auto *points = level->get_node<Node3D>("SpawnPoints");
    ASSERT_EQ(points->get_child_count(), 4);
    const std::optional<Node3D *> fifth = game->get_soldiers().get_player_from_id(FIFTH_PLAYER);
    ASSERT_TRUE(fifth.has_value());
    EXPECT_EQ((*fifth)->get_position(), Object::cast_to<Node3D>(points->get_child(0))->get_position());
    EXPECT_EQ(soldiers_in_root().size(), 5U);
}

// Every kind the registry and the four monitors observe is free again once the game screen left
// the tree: another observer takes them all and receives one message of each.
TEST_F(GameScreenTest, LeavingTheTreeUndoesTheRegistrations) {
    set_online_session(false);
    ASSERT_NO_FATAL_FAILURE(connect_sync());
    GameScreen *game = start_game();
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
TEST_F(GameScreenTest, AnOfflineGameIsPlayedThroughTheInputActions) {
    set_offline_session();
    GameScreen *game = start_game(0.2);
    ASSERT_NE(game, nullptr);
    RomanSoldier *soldier = game->get_soldiers().get_local_player();
    ASSERT_NE(soldier, nullptr);
    const Node *enemies = container("EnemyManager/EnemyContainer");
    ASSERT_TRUE(iterate_until([&] { return !children_of<Enemy>(enemies).empty(); }, 120)) << "no enemy spawned";
    timer("EnemyManager/EnemySpawnTimer")->stop();

    // The soldier's swing alone: the ring of weapons its scene gives it would kill an enemy this
    // close first.
    const std::vector<Orbiter *> rings = children_of<Orbiter>(soldier);
    ASSERT_FALSE(rings.empty()) << "the soldier carries no ring";
    for (Orbiter *ring : rings) {
        ring->queue_free();
    }
    engine.iterations(1);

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

// Where a soldier starts, by the spawn index the server gave its player: an index outside the
// level's points starts at the first; a level without points starts everybody at the origin.
struct SpawnCase {
    const char *name;
    std::int32_t spawn_index;
    bool level_has_points;
    // -1: the origin.
    int expected_point;
};

void PrintTo(const SpawnCase &spawn, std::ostream *out) {
    *out << spawn.name;
}

class SpawnTest : public GameScreenTest, public testing::WithParamInterface<SpawnCase> {};

TEST_P(SpawnTest, StartsTheSoldierAtItsPointOrTheFallback) {
    const SpawnCase &spawn = GetParam();
    session->clear()->set_local_player_id(LOCAL_PLAYER)->set_is_lobby_owner(true);
    session->add_player(game_player(LOCAL_PLAYER, true, spawn.spawn_index));
    std::vector<Vector3> points;
    GameScreen *game = start_game(600.0, 600.0, [&](GameScreen *screen) {
        Node *spawn_points = screen->get_node<Node>("SpawnPoints");
        for (const auto *point : children_of<Node3D>(spawn_points)) {
            points.push_back(point->get_position());
        }
        if (!spawn.level_has_points) {
            screen->remove_child(spawn_points);
            memdelete(spawn_points);
        }
    });
    ASSERT_NE(game, nullptr);
    ASSERT_EQ(points.size(), 4U);

    RomanSoldier *soldier = game->get_soldiers().get_local_player();
    ASSERT_NE(soldier, nullptr);
    const Vector3 expected = spawn.expected_point < 0 ? Vector3() : points[spawn.expected_point];
    EXPECT_EQ(soldier->get_position(), expected);
    EXPECT_EQ(engine.count_log_messages("The game scene has no spawn points: the soldiers start at the origin"),
              spawn.level_has_points ? 0U : 1U);
    engine.iterations(3);
    EXPECT_EQ(soldiers_in_root().size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(SpawnIndexes, SpawnTest,
                         testing::Values(SpawnCase{"Third", 2, true, 2}, SpawnCase{"Last", 3, true, 3},
                                         SpawnCase{"OnePastTheLast", 4, true, 0},
                                         SpawnCase{"FarPastTheLast", 1000, true, 0}, SpawnCase{"Negative", -1, true, 0},
                                         SpawnCase{"NoSpawnPoints", 0, false, -1},
                                         SpawnCase{"NoSpawnPointsAndPastThem", 3, false, -1}),
                         [](const testing::TestParamInfo<SpawnCase> &row) { return std::string(row.param.name); });

// The server moved us to a game whose player list lacks this peer: the others' soldiers run, there
// is no local one, and nothing asks for it.
TEST_F(GameScreenTest, AGameWithoutTheLocalPlayersEntryRunsWithoutALocalSoldier) {
    constexpr std::int64_t THIRD_PLAYER = 303;
    set_session(LOCAL_PLAYER, {REMOTE_PLAYER, THIRD_PLAYER}, REMOTE_PLAYER);
    ASSERT_NO_FATAL_FAILURE(connect_sync());
    GameScreen *game = start_game(0.2, 0.2);
    ASSERT_NE(game, nullptr);

    EXPECT_EQ(soldiers_in_root().size(), 2U);
    EXPECT_EQ(game->get_soldiers().get_local_player(), nullptr);
    EXPECT_EQ(game->get_message_bus().get_local_player(), nullptr);
    engine.iterations(60);
    GDUtil::emit_signal(carrier, GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED, THIRD_PLAYER);
    engine.iterations(5);
    EXPECT_EQ(soldiers_in_root().size(), 1U);
    EXPECT_FALSE(game->is_game_ending());
    EXPECT_EQ(current_scene(), game);
}

// The countdown on the scene's timer: "2" becomes "1", then the timer stops; only the lobby owner
// (offline, the single player) ends the game, the others wait for the server's word.
class CountdownTest : public GameScreenTest, public testing::WithParamInterface<bool> {};

TEST_P(CountdownTest, CountsDownToOneThenOnlyTheLobbyOwnerEndsTheGame) {
    const bool owner = GetParam();
    if (owner) {
        set_offline_session();
    } else {
        set_online_session(false);
        ASSERT_NO_FATAL_FAILURE(connect_sync());
    }
    GameScreen *game = start_game();
    ASSERT_NE(game, nullptr);
    auto *remaining = level->get_node<Label>("TimeRemainingLabel");
    Timer *countdown = timer("GameOverTimer");
    // Seconds-long frames would miss the silent owner's heartbeats and end the game that way.
    timer("HeartbeatManager/HeartbeatTimer")->stop();
    engine.process_frames(1);
    remaining->set_text("2");

    // The timer's period is one second.
    engine.process_frames(1, 1.0);
    EXPECT_EQ(remaining->get_text(), "1");
    EXPECT_FALSE(countdown->is_stopped());
    EXPECT_FALSE(game->is_game_ending());

    engine.process_frames(1, 1.0);
    if (owner) {
        EXPECT_TRUE(game_left()) << "the switch frees the screen";
        EXPECT_EQ(session->get_reason_for_game_finishing(), GameSessionData::TIME_OVER);
        EXPECT_TRUE(reaches_game_over_screen());
    } else {
        EXPECT_EQ(remaining->get_text(), "1");
        EXPECT_TRUE(countdown->is_stopped());
        engine.process_frames(3, 1.0);
        EXPECT_FALSE(game->is_game_ending());
        EXPECT_EQ(current_scene(), game);
        EXPECT_EQ(remaining->get_text(), "1") << "never below 1";
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, CountdownTest, testing::Bool(), [](const testing::TestParamInfo<bool> &row) {
    return std::string(row.param ? "LobbyOwner" : "OtherPeer");
});

// A server message as the sync manager hands it over on the main thread.
PackedByteArray packed(const wire_samples::Bytes &bytes) {
    return PackedByteArray(bytes);
}

PackedByteArray player_state_message(flatsync::GameRoomPlayerState state, std::int64_t player_id, bool with_state,
                                     bool with_player) {
    flatbuffers::FlatBufferBuilder builder;
    flatbuffers::Offset<flatsync::LobbyPlayer> player;
    if (with_player) {
        player = flatsync::CreateLobbyPlayer(builder, player_id, builder.CreateString("player"));
    }
    flatsync::GameRoomPlayerStateChangedResponseBuilder response(builder);
    response.add_player(player);
    if (with_state) {
        // Written even when it is the default, so that the field is present.
        builder.ForceDefaults(true);
        response.add_state(state);
        builder.ForceDefaults(false);
    }
    const auto value = response.Finish();
    return packed(wire_samples::finish_sync_message(
        builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED, value.Union()));
}

PackedByteArray game_over_message(std::int32_t score) {
    flatbuffers::FlatBufferBuilder builder;
    const flatsync::GameOverResponse response(score);
    const auto value = builder.CreateStruct(response);
    return packed(
        wire_samples::finish_sync_message(builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_OVER, value.Union()));
}

// The four ends of a game and what does not end one. The remote player owns the lobby; a third
// player takes part; the server connection is up.
enum class Ending {
    SERVER_GAME_OVER,
    OWNER_DEPARTS,
    OWNER_LEAVES_ON_THE_SERVER,
    OTHER_PLAYER_DEPARTS,
    OWNER_WITHOUT_SOLDIER_DEPARTS,
    CONNECTION_CLOSED_ONLINE,
    CONNECTION_CLOSED_OFFLINE,
    OWNER_DEPARTS_AND_CONNECTION_CLOSES,
};

struct EndingCase {
    const char *name;
    Ending ending;
    // Empty: the game goes on.
    std::optional<GameSessionData::REASON_FINISHED> reason;
    const char *shown_reason;
};

void PrintTo(const EndingCase &ending, std::ostream *out) {
    *out << ending.name;
}

class EndingTest : public GameScreenTest, public testing::WithParamInterface<EndingCase> {
protected:
    static constexpr std::int64_t THIRD_PLAYER = 303;
    static constexpr std::int32_t SCORE = 4321;
};

TEST_P(EndingTest, EndsTheGameOnceWithItsReason) {
    const EndingCase &ending = GetParam();
    const bool offline = ending.ending == Ending::CONNECTION_CLOSED_OFFLINE;
    if (offline) {
        set_offline_session();
    } else {
        set_session(LOCAL_PLAYER, {LOCAL_PLAYER, REMOTE_PLAYER, THIRD_PLAYER}, REMOTE_PLAYER);
    }
    ASSERT_NO_FATAL_FAILURE(connect_sync());
    GameScreen *game = start_game();
    ASSERT_NE(game, nullptr);
    engine.iterations(2);
    session->set_game_score(7);

    // An enemy of the owner's, to be retargeted when the owner goes.
    std::int64_t enemy_id = 0;
    if (!offline) {
        Enemy *enemy = game->get_enemy_manager()->create_enemy(0);
        enemy->set_target_player(game->get_soldiers().get_player_from_id(REMOTE_PLAYER).value_or(nullptr));
        enemy->assign_random_name();
        container("EnemyManager/EnemyContainer")->add_child(enemy);
        enemy_id = enemy->get_id();
        ASSERT_EQ(enemy->get_target_player_id(), REMOTE_PLAYER);
    }
    const auto enemy_target = [&] {
        const std::optional<Enemy *> enemy = game->get_enemy_manager()->find_enemy(enemy_id);
        return enemy ? (*enemy)->get_target_player_id() : -1;
    };
    // Whatever ends the game, the enemies and the heartbeat record were seen to first.
    std::optional<std::int64_t> target_at_end;
    std::optional<bool> owner_connected_at_end;
    const auto departure = [&](std::int64_t player_id) {
        GDUtil::emit_signal(carrier, GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED, player_id);
        if (game->is_game_ending()) {
            target_at_end = enemy_target();
            const std::optional<PlayerHeartbeat> record =
                game->get_heartbeat_manager()->get_player_heartbeat(REMOTE_PLAYER);
            owner_connected_at_end = record && record->is_player_connected();
        }
    };

    switch (ending.ending) {
        case Ending::SERVER_GAME_OVER:
            sync->emit_message_received_signal(game_over_message(SCORE));
            break;
        case Ending::OWNER_DEPARTS:
            departure(REMOTE_PLAYER);
            break;
        case Ending::OWNER_LEAVES_ON_THE_SERVER:
            sync->emit_message_received_signal(
                player_state_message(flatsync::GameRoomPlayerState_PlayerLeave, REMOTE_PLAYER, true, true));
            break;
        case Ending::OTHER_PLAYER_DEPARTS:
            departure(THIRD_PLAYER);
            break;
        case Ending::OWNER_WITHOUT_SOLDIER_DEPARTS:
            // Gone from the registry, its enemies retargeted, without a departure report.
            ASSERT_TRUE(game->get_soldiers().remove_player(REMOTE_PLAYER));
            game->get_enemy_manager()->player_disconnected(REMOTE_PLAYER);
            departure(REMOTE_PLAYER);
            break;
        case Ending::CONNECTION_CLOSED_ONLINE:
        case Ending::CONNECTION_CLOSED_OFFLINE:
            server->stop();
            ASSERT_TRUE(frames_until([&] { return engine.count_log_messages("Connection to sync services closed"); }));
            break;
        case Ending::OWNER_DEPARTS_AND_CONNECTION_CLOSES:
            departure(REMOTE_PLAYER);
            sync->emit_disconnect_signal();
            break;
    }

    const bool ends = ending.reason.has_value();
    EXPECT_EQ(game_left(), ends);
    if (ends) {
        EXPECT_EQ(session->get_reason_for_game_finishing(), *ending.reason);
        EXPECT_EQ(session->get_reason_for_game_finishing_str(), ending.shown_reason);
        EXPECT_EQ(session->get_game_score(), ending.ending == Ending::SERVER_GAME_OVER ? SCORE : 7);
        ASSERT_TRUE(reaches_game_over_screen());
        EXPECT_EQ(current_scene()->get_node<Label>("GameOverReasonLabel")->get_text(), ending.shown_reason);
    } else {
        engine.iterations(3);
        EXPECT_EQ(current_scene(), game);
        EXPECT_FALSE(game->is_game_ending());
    }
    const bool owner_gone = ending.ending == Ending::OWNER_DEPARTS ||
                            ending.ending == Ending::OWNER_LEAVES_ON_THE_SERVER ||
                            ending.ending == Ending::OWNER_DEPARTS_AND_CONNECTION_CLOSES;
    EXPECT_EQ(engine.count_log_messages("Lobby owner disconnected. Stopping the game", "WARNING"),
              owner_gone ? 1U : 0U);
    if (owner_gone && ending.ending != Ending::OWNER_LEAVES_ON_THE_SERVER) {
        ASSERT_TRUE(target_at_end.has_value());
        EXPECT_NE(*target_at_end, REMOTE_PLAYER) << "the owner's enemies were not retargeted first";
        EXPECT_EQ(owner_connected_at_end, std::optional<bool>(false)) << "the heartbeat record was not marked first";
    }
    const bool closed_online = ending.ending == Ending::CONNECTION_CLOSED_ONLINE ||
                               ending.ending == Ending::OWNER_DEPARTS_AND_CONNECTION_CLOSES;
    EXPECT_EQ(engine.count_log_messages("Stopping the game due to sync connection failure"), closed_online ? 1U : 0U);
    EXPECT_EQ(engine.count_log_messages("The game is already ending"),
              ending.ending == Ending::OWNER_DEPARTS_AND_CONNECTION_CLOSES ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, EndingTest,
    testing::Values(EndingCase{"ServerGameOver", Ending::SERVER_GAME_OVER, GameSessionData::TIME_OVER, "Time over"},
                    EndingCase{"OwnerDeparts", Ending::OWNER_DEPARTS, GameSessionData::HOST_DISCONNECTED,
                               "The game host disconnected"},
                    EndingCase{"OwnerLeavesOnTheServer", Ending::OWNER_LEAVES_ON_THE_SERVER,
                               GameSessionData::HOST_DISCONNECTED, "The game host disconnected"},
                    EndingCase{"OtherPlayerDeparts", Ending::OTHER_PLAYER_DEPARTS, std::nullopt, ""},
                    EndingCase{"OwnerWithoutSoldierDeparts", Ending::OWNER_WITHOUT_SOLDIER_DEPARTS, std::nullopt, ""},
                    EndingCase{"ConnectionClosedOnline", Ending::CONNECTION_CLOSED_ONLINE,
                               GameSessionData::CONNECTION_LOST, "Internet connection lost"},
                    EndingCase{"ConnectionClosedOffline", Ending::CONNECTION_CLOSED_OFFLINE, std::nullopt, ""},
                    EndingCase{"OwnerDepartsAndConnectionClosesInOneFrame", Ending::OWNER_DEPARTS_AND_CONNECTION_CLOSES,
                               GameSessionData::HOST_DISCONNECTED, "The game host disconnected"}),
    [](const testing::TestParamInfo<EndingCase> &row) { return std::string(row.param.name); });

// An online game whose server connection dropped while the loading screen was up ends at once,
// yet not inside its own tree entry: the screen is wired and its soldiers stand first.
TEST_F(GameScreenTest, AnOnlineGameStartedWithoutItsServerConnectionEndsAtOnce) {
    set_online_session(false);
    GameScreen *game = start_game();
    ASSERT_NE(game, nullptr);
    EXPECT_FALSE(game->is_queued_for_deletion());
    EXPECT_EQ(soldiers_in_root().size(), 2U);

    engine.process_frames(1);
    EXPECT_TRUE(game_left());
    EXPECT_EQ(session->get_reason_for_game_finishing(), GameSessionData::CONNECTION_LOST);
    EXPECT_TRUE(reaches_game_over_screen());
    EXPECT_EQ(engine.count_log_messages("Stopping the game due to sync connection failure"), 1U);
}

// Server messages other than the game's end and a player's departure are logged and ignored;
// incomplete ones are dropped with a warning, unreadable ones silently.
struct MessageCase {
    const char *name;
    std::function<PackedByteArray()> message;
    // Empty: nothing is logged.
    const char *logged;
    const char *level;
    bool removes_the_remote_soldier;
};

void PrintTo(const MessageCase &message, std::ostream *out) {
    *out << message.name;
}

class ServerMessageTest : public GameScreenTest, public testing::WithParamInterface<MessageCase> {};

TEST_P(ServerMessageTest, HandlesOrIgnoresTheMessage) {
    const MessageCase &message = GetParam();
    set_online_session(true);
    ASSERT_NO_FATAL_FAILURE(connect_sync());
    GameScreen *game = start_game();
    ASSERT_NE(game, nullptr);
    engine.iterations(1);
    engine.clear_captures();

    sync->emit_message_received_signal(message.message());
    engine.iterations(1);

    if (*message.logged != '\0') {
        EXPECT_EQ(engine.count_log_messages(message.logged, message.level), 1U);
    } else {
        for (const char *line : {"Ignoring", "Dropping", "Player disconnected"}) {
            EXPECT_EQ(engine.count_log_messages(line), 0U) << line;
        }
    }
    EXPECT_EQ(game->get_soldiers().get_player_from_id(REMOTE_PLAYER).has_value(), !message.removes_the_remote_soldier);
    EXPECT_FALSE(game->is_game_ending());
}

INSTANTIATE_TEST_SUITE_P(
    Messages, ServerMessageTest,
    testing::Values(
        MessageCase{
            "Chat",
            [] { return packed(wire_samples::build_sync_message(flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CHAT_MESSAGE)); },
            "Ignoring message: SYNC_MESSAGE_TYPE_RESPONSE_CHAT_MESSAGE", "WARNING", false},
        MessageCase{"RoomSnapshot",
                    [] {
                        return packed(
                            wire_samples::build_sync_message(flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT));
                    },
                    "Ignoring message: SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT", "WARNING", false},
        MessageCase{"PlayerReady",
                    [] { return player_state_message(flatsync::GameRoomPlayerState_Ready, REMOTE_ID, true, true); },
                    "Ignoring player state change message: GameRoomPlayerState_Ready", "WARNING", false},
        MessageCase{
            "StateAbsent",
            [] { return player_state_message(flatsync::GameRoomPlayerState_PlayerLeave, REMOTE_ID, false, true); },
            "Ignoring player state change message: GameRoomPlayerState_PlayerJoined", "WARNING", false},
        MessageCase{"LeaveWithoutPlayer",
                    [] { return player_state_message(flatsync::GameRoomPlayerState_PlayerLeave, 0, true, false); },
                    "Dropping a player leave message without its player", "WARNING", false},
        MessageCase{"StateChangeWithoutValue",
                    [] {
                        flatbuffers::FlatBufferBuilder builder;
                        return packed(wire_samples::finish_sync_message(
                            builder, flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_PLAYER_STATE_CHANGED,
                            flatbuffers::Offset<void>()));
                    },
                    "Dropping a player state change message without its value", "WARNING", false},
        MessageCase{"Unreadable",
                    [] {
                        return PackedByteArray(wire_samples::Bytes{1, 2, 3});
                    },
                    "", "", false},
        MessageCase{
            "RemotePlayerLeaves",
            [] { return player_state_message(flatsync::GameRoomPlayerState_PlayerLeave, REMOTE_ID, true, true); },
            "Player disconnected (from Sync): 202", "INFO", true}),
    [](const testing::TestParamInfo<MessageCase> &row) { return std::string(row.param.name); });

// The frame rate, truncated, every frame.
TEST_F(GameScreenTest, TheFrameRateLabelShowsTheEnginesRate) {
    set_offline_session();
    ASSERT_NE(start_game(), nullptr);
    standin::EngineAccess::set_frames_per_second(Engine::get_singleton(), 42.7);
    engine.process_frames(1);
    EXPECT_EQ(level->get_node<Label>("FPSCounterLabel")->get_text(), "FPS: 42");
    standin::EngineAccess::set_frames_per_second(Engine::get_singleton(), 59.99);
    engine.process_frames(1);
    EXPECT_EQ(level->get_node<Label>("FPSCounterLabel")->get_text(), "FPS: 59");
}

// The microphone toggle's taps and the push-to-talk key reach the voice node's capture switch.
TEST_F(GameScreenTest, TheMicrophoneToggleSwitchesTheVoiceCapture) {
    set_offline_session();
    ASSERT_NE(start_game(), nullptr);
    engine.iterations(2);
    const auto *toggle = level->get_node<Node2D>("MicToggleContainer/MicToggle");
    ASSERT_NE(toggle, nullptr);
    ASSERT_FALSE(voice->is_process_capture_data());
    standin::testing::UserInput user;

    std::vector<bool> capture;
    const auto step = [&] {
        engine.iterations(1);
        capture.push_back(voice->is_process_capture_data());
    };
    user.tap(toggle->get_global_position());
    step();
    user.tap(toggle->get_global_position());
    step();
    user.action_press("voice_chat");
    step();
    user.action_release("voice_chat");
    step();
    EXPECT_EQ(capture, (std::vector{true, false, true, false}));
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

class DepartureTest : public GameScreenTest, public testing::WithParamInterface<DepartureCase> {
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
    ASSERT_NO_FATAL_FAILURE(connect_sync());
    GameScreen *game = start_game();
    ASSERT_NE(game, nullptr);
    engine.iterations(1);

    for (int report = 0; report < 2; ++report) {
        GDUtil::emit_signal(carrier, GlobalSignalCarrier::SIGNAL_PLAYER_DISCONNECTED, departed);
    }
    // Before the frame ends: a switch frees every soldier at its end.
    EXPECT_EQ(game->get_soldiers().get_player_from_id(departed).has_value(),
              departure.had_soldier && !departure.soldier_removed);
    ASSERT_NE(game->get_soldiers().get_local_player(), nullptr) << "the local soldier is always kept";
    EXPECT_EQ(game->get_message_bus().get_local_player(), game->get_soldiers().get_local_player());
    std::size_t registered = 0;
    for (const std::int64_t player : {LOCAL_PLAYER, REMOTE_PLAYER, THIRD_PLAYER}) {
        registered += game->get_soldiers().get_player_from_id(player).has_value() ? 1U : 0U;
    }
    EXPECT_EQ(registered, departure.soldier_removed ? 2U : 3U);
    if (!departure.host_gone) {
        EXPECT_EQ(soldiers_in_root().size(), registered);
    }
    EXPECT_EQ(session->get_reason_for_game_finishing() == GameSessionData::HOST_DISCONNECTED, departure.host_gone);
    EXPECT_EQ(engine.count_log_messages("Lobby owner disconnected. Stopping the game"), departure.host_gone ? 1U : 0U);
    EXPECT_EQ(game->is_game_ending(), departure.host_gone);
}

INSTANTIATE_TEST_SUITE_P(Departures, DepartureTest,
                         testing::Values(DepartureCase{"OtherPlayer", Departed::OTHER_PLAYER, true, true, false},
                                         DepartureCase{"LobbyOwner", Departed::LOBBY_OWNER, true, true, true},
                                         DepartureCase{"LocalPlayer", Departed::LOCAL_PLAYER, true, false, false},
                                         DepartureCase{"UnknownPlayer", Departed::UNKNOWN_PLAYER, false, false, false}),
                         [](const testing::TestParamInfo<DepartureCase> &row) { return std::string(row.param.name); });

} // namespace
