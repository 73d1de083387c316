// The heartbeat monitor on one peer: what it sends on its timer, how echoes become the ping label,
// the missed-heartbeat count up to a disconnection and past its wrap-around, and the peers'
// messages it echoes, ignores or turns into the local disconnection signal.
#include "heartbeat_fixture.hpp"

#include "multiplayer/events/gold_collected.h"

#include <gmock/gmock.h>

#include <limits>
#include <optional>
#include <ostream>
#include <string>

namespace {

using namespace heartbeat_test;
using testing::ElementsAre;
using testing::IsEmpty;

// Expected monitor lines about REMOTE_PLAYER (202); MISSED is completed with the count.
const std::string MISSED = "WARNING|Missed heartbeat from player 202. Missed count: ";
const std::string INACTIVE = "WARNING|Player 202 has disconnected due to inactivity. Missed count: 4";
const std::string RECONNECTED = "INFO|Player 202 has reconnected";

// In a one-player game, ten full timer periods pass and a peer's own heartbeat arrives. Even so,
// the timer stays stopped, nothing is sent (not even an echo), and no record exists for the peer.
TEST_F(HeartbeatTest, OfflineTheLabelIsHiddenAndNothingIsSentOrAnswered) {
    enter_game({LOCAL_PLAYER});

    engine.process_frames(10, TIMER_PERIOD);
    receive_heartbeat(REMOTE_PLAYER, REMOTE_PLAYER, START_MS);

    EXPECT_FALSE(label->is_visible());
    EXPECT_TRUE(timer->is_stopped());
    EXPECT_THAT(gateway.messages(), IsEmpty());
    EXPECT_FALSE(manager->get_player_heartbeat(REMOTE_PLAYER).has_value());
}

// Right after the ready step, the label is visible and shows zero ping, and only peers get
// records.
TEST_F(HeartbeatTest, OnlineEachPeriodOfTheSceneTimerSendsAHeartbeatStampedByThisPeer) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER});
    EXPECT_TRUE(label->is_visible());
    EXPECT_EQ(label->get_text(), "Ping: 0 ms");
    EXPECT_FALSE(manager->get_player_heartbeat(LOCAL_PLAYER).has_value()) << "no record of the local player";

    // Frames of 0.1 s: two reach 0.2 s, short of the 0.25 s period, so nothing is sent. The third
    // crosses the period and sends the stamp START_MS. After the clock moves 250 ms, four more
    // frames bring exactly one more send, stamped START_MS + 250.
    engine.process_frames(2, 0.1);
    EXPECT_THAT(gateway.messages(), IsEmpty());
    engine.process_frames(1, 0.1);
    clock_ms += 250;
    engine.process_frames(4, 0.1);

    EXPECT_THAT(sent_heartbeats(gateway),
                ElementsAre(SentHeartbeat{LOCAL_PLAYER, START_MS}, SentHeartbeat{LOCAL_PLAYER, START_MS + 250}));
}

// Each tick sets the label to the integer mean of the latencies answered since the previous tick.
// A player who did not answer is left out, and a tick with no answers shows 0.
TEST_F(HeartbeatTest, TheLabelShowsTheMeanRoundTripOfThePlayersThatAnsweredSinceTheLastTick) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER, THIRD_PLAYER});

    tick();
    answer_last_heartbeat(REMOTE_PLAYER, 100);
    answer_last_heartbeat(THIRD_PLAYER, 301);
    EXPECT_EQ(record(REMOTE_PLAYER).get_latency(), 100);
    EXPECT_EQ(record(THIRD_PLAYER).get_latency(), 301);
    tick();
    EXPECT_EQ(label->get_text(), "Ping: 200 ms") << "(100 + 301) / 2, truncated";

    answer_last_heartbeat(REMOTE_PLAYER, 50);
    tick();
    EXPECT_EQ(label->get_text(), "Ping: 50 ms") << "the third player has not answered since the last tick";

    tick();
    EXPECT_EQ(label->get_text(), "Ping: 0 ms") << "nobody answered";
}

// Trace: the first tick clears the flag, and ticks two to four log counts 1 to 3. The fifth tick
// reaches 4, which logs inactivity, marks the record disconnected and sends one report. Twenty
// more ticks log, report and signal nothing further.
TEST_F(HeartbeatTest, FourTicksWithoutAnEchoAfterTheFirstReportThePlayerOnce) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER});

    tick(); // only clears the fresh record's received flag
    ticks(3);
    EXPECT_THAT(monitor_lines(), ElementsAre(MISSED + "1", MISSED + "2", MISSED + "3"));
    EXPECT_TRUE(record(REMOTE_PLAYER).is_player_connected());

    tick();
    EXPECT_THAT(monitor_lines(), ElementsAre(MISSED + "1", MISSED + "2", MISSED + "3", INACTIVE));
    EXPECT_FALSE(record(REMOTE_PLAYER).is_player_connected());
    EXPECT_THAT(sent_reports(gateway), ElementsAre(REMOTE_PLAYER));
    EXPECT_THAT(disconnected, IsEmpty()) << "the signal is raised by a deferred call";
    next_frame();
    EXPECT_THAT(disconnected, ElementsAre(REMOTE_PLAYER));

    ticks(20);
    next_frame();
    EXPECT_EQ(monitor_lines().size(), 4U);
    EXPECT_THAT(sent_reports(gateway), ElementsAre(REMOTE_PLAYER));
    EXPECT_THAT(disconnected, ElementsAre(REMOTE_PLAYER));
}

// ticks(5) reaches count 4 and reports; 251 more ticks take the count to 255 silently. The next
// six ticks wrap it to 0 and then 1 to 5: counts 0 to 3 log a miss again, while 4 and 5 neither
// log nor report.
TEST_F(HeartbeatTest, TheCountOfAReportedPlayerWrapsToBeLoggedForFourTicksButNeverReportedAgain) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER});
    ticks(5);
    engine.clear_captures();

    ticks(251); // counts 5 to 255
    EXPECT_THAT(monitor_lines(), IsEmpty());
    EXPECT_EQ(record(REMOTE_PLAYER).get_missed_heartbeat_count(), 255);

    ticks(6);
    next_frame();
    EXPECT_THAT(monitor_lines(), ElementsAre(MISSED + "0", MISSED + "1", MISSED + "2", MISSED + "3"));
    EXPECT_THAT(sent_reports(gateway), ElementsAre(REMOTE_PLAYER));
    EXPECT_THAT(disconnected, ElementsAre(REMOTE_PLAYER));
}

// Three ticks leave the count at 2. The first echo logs the reconnection and zeroes the count. The
// second changes neither the log nor the count, and its 40 ms round trip is what the next tick
// shows.
TEST_F(HeartbeatTest, AnEchoAfterAMissLogsTheReconnectionAndResetsTheCount) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER});
    ticks(3);

    answer_last_heartbeat(REMOTE_PLAYER, 40);
    answer_last_heartbeat(REMOTE_PLAYER, 40);

    EXPECT_THAT(monitor_lines(), ElementsAre(MISSED + "1", MISSED + "2", RECONNECTED)) << "logged once";
    EXPECT_EQ(record(REMOTE_PLAYER).get_missed_heartbeat_count(), 0);
    EXPECT_TRUE(record(REMOTE_PLAYER).is_player_connected());
    tick();
    EXPECT_EQ(label->get_text(), "Ping: 40 ms");
}

// After five ticks the remote player has been reported. An echo still logs the reconnection, but
// the record stays disconnected. The next tick's mean therefore leaves it out, and six more ticks
// raise no second report or signal.
TEST_F(HeartbeatTest, AReportedPlayerThatAnswersAgainStaysOutOfTheMeanAndIsNeverReportedAgain) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER});
    ticks(5);
    next_frame();

    answer_last_heartbeat(REMOTE_PLAYER, 80);
    EXPECT_THAT(monitor_lines().back(), RECONNECTED);
    EXPECT_FALSE(record(REMOTE_PLAYER).is_player_connected());
    tick();
    EXPECT_EQ(label->get_text(), "Ping: 0 ms");

    ticks(6);
    next_frame();
    EXPECT_THAT(sent_reports(gateway), ElementsAre(REMOTE_PLAYER));
    EXPECT_THAT(disconnected, ElementsAre(REMOTE_PLAYER));
}

// player_disconnected marks a known player's record disconnected: its later answers do not count
// toward the mean, and its misses are never reported. An unknown id changes nothing and creates no
// record.
TEST_F(HeartbeatTest, APlayerTheGameScreenDisconnectedIsLeftOutAndNotReportedAgain) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER, THIRD_PLAYER});
    manager->player_disconnected(REMOTE_PLAYER);
    manager->player_disconnected(999); // no record: nothing

    tick();
    answer_last_heartbeat(REMOTE_PLAYER, 70);
    answer_last_heartbeat(THIRD_PLAYER, 80);
    tick();
    EXPECT_EQ(label->get_text(), "Ping: 80 ms") << "only the third player counts";

    // The tick above cleared the third player's flag, so these eight ticks count its misses 1 to
    // 8, with the single report at 4.
    ticks(8);
    next_frame();
    EXPECT_THAT(sent_reports(gateway), ElementsAre(THIRD_PLAYER));
    EXPECT_THAT(disconnected, ElementsAre(THIRD_PLAYER));
    EXPECT_FALSE(manager->get_player_heartbeat(999).has_value());
}

// One received heartbeat, given by sender and stamper, with the echo expected from it.
struct ReceivedHeartbeatCase {
    const char *name;
    std::int64_t sender;
    std::int64_t stamper;
    // The heartbeat echoed to every peer, if any.
    std::optional<SentHeartbeat> echoed;
};

// Names the case in gtest output instead of dumping its bytes.
void PrintTo(const ReceivedHeartbeatCase &c, std::ostream *os) {
    *os << c.name;
}

// Any stamp will do; the checks only look for it coming back unchanged in an echo.
constexpr std::int64_t PEER_STAMP = 42'000;

class ReceivedHeartbeatTest : public HeartbeatTest, public testing::WithParamInterface<ReceivedHeartbeatCase> {};

// In every case, no record's latency moves and nothing is logged. A peer's own heartbeat is sent
// back with its id and stamp. One stamped by another peer is not answered. Our echo arriving from
// an id with no record is dropped.
TEST_P(ReceivedHeartbeatTest, OnlyAPeersOwnHeartbeatIsEchoedAndOnlyOursChangesARecord) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER, THIRD_PLAYER});

    receive_heartbeat(GetParam().sender, GetParam().stamper, PEER_STAMP);

    if (GetParam().echoed) {
        EXPECT_THAT(sent_heartbeats(gateway), ElementsAre(*GetParam().echoed));
    } else {
        EXPECT_THAT(gateway.messages(), IsEmpty());
    }
    for (const std::int64_t player : {REMOTE_PLAYER, THIRD_PLAYER}) {
        EXPECT_EQ(record(player).get_latency(), 0) << player;
    }
    EXPECT_THAT(monitor_lines(), IsEmpty());
}

// The lambda turns each case's name into the generated test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReceivedHeartbeatTest,
    testing::Values(ReceivedHeartbeatCase{"PeersOwnIsEchoedWithItsStamp", HeartbeatTest::REMOTE_PLAYER,
                                          HeartbeatTest::REMOTE_PLAYER,
                                          SentHeartbeat{HeartbeatTest::REMOTE_PLAYER, PEER_STAMP}},
                    ReceivedHeartbeatCase{"EchoMeantForAThirdPeerIsIgnored", HeartbeatTest::REMOTE_PLAYER,
                                          HeartbeatTest::THIRD_PLAYER, std::nullopt},
                    ReceivedHeartbeatCase{"OurEchoFromAPlayerWithoutARecordIsIgnored", 999, HeartbeatTest::LOCAL_PLAYER,
                                          std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// A clock reading and the stamp an echo carries.
struct StampCase {
    const char *name;
    std::int64_t now_ms;
    std::int64_t stamped_ms;
    // The round trip taken, or none when the echo is dropped.
    std::optional<std::int64_t> latency_ms;
};

void PrintTo(const StampCase &c, std::ostream *os) {
    *os << c.name;
}

// Extremes where a plain now - stamp would overflow, such as MAX - MIN.
constexpr std::int64_t MIN = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t MAX = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t BOUND = HeartbeatManager::MAX_ROUND_TRIP_MS;

class EchoStampTest : public HeartbeatTest, public testing::WithParamInterface<StampCase> {};

// The stamp comes back from a peer: whatever it holds, the round trip never overflows, and an
// echo stamped in the future or more than the bound ago is dropped whole (no reconnection, no
// count reset).
TEST_P(EchoStampTest, TheRoundTripIsTakenOnlyFromAPlausibleStamp) {
    // Two ticks leave the record with its flag cleared and one miss counted. A dropped echo
    // therefore shows count 1 and flag false, and a kept one shows count 0 and flag true.
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER});
    ticks(2);
    engine.clear_captures();

    clock_ms = GetParam().now_ms;
    receive_heartbeat(REMOTE_PLAYER, LOCAL_PLAYER, GetParam().stamped_ms);

    const PlayerHeartbeat after = record(REMOTE_PLAYER);
    // round_trip_ms is checked on its own as well as through the record it feeds.
    EXPECT_EQ(HeartbeatManager::round_trip_ms(GetParam().now_ms, GetParam().stamped_ms), GetParam().latency_ms);
    if (GetParam().latency_ms) {
        EXPECT_EQ(after.get_latency(), *GetParam().latency_ms);
        EXPECT_TRUE(after.is_received_heartbeat());
        EXPECT_EQ(after.get_missed_heartbeat_count(), 0);
    } else {
        EXPECT_EQ(after.get_latency(), 0);
        EXPECT_FALSE(after.is_received_heartbeat());
        EXPECT_EQ(after.get_missed_heartbeat_count(), 1);
        EXPECT_EQ(engine.count_log_messages("Heartbeat echo from player 202 dropped", "WARNING"), 1U);
    }
}

// The bound is inclusive: a gap of exactly MAX_ROUND_TRIP_MS is kept, and one more is dropped. A
// stamp one millisecond ahead of the clock is dropped. Negative clocks work when the gap is in
// range: -5 - (-10) = 5, and MAX - (MAX - 1) = 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, EchoStampTest,
    testing::Values(
        StampCase{"SameMillisecond", HeartbeatTest::START_MS, HeartbeatTest::START_MS, 0},
        StampCase{"QuarterSecond", HeartbeatTest::START_MS, HeartbeatTest::START_MS - 250, 250},
        StampCase{"ExactlyTheBound", HeartbeatTest::START_MS, HeartbeatTest::START_MS - BOUND, BOUND},
        StampCase{"JustBeyondTheBound", HeartbeatTest::START_MS, HeartbeatTest::START_MS - BOUND - 1, std::nullopt},
        StampCase{"OneMillisecondInTheFuture", HeartbeatTest::START_MS, HeartbeatTest::START_MS + 1, std::nullopt},
        StampCase{"LowestStamp", HeartbeatTest::START_MS, MIN, std::nullopt},
        StampCase{"HighestStamp", HeartbeatTest::START_MS, MAX, std::nullopt},
        StampCase{"FullRangeApart", MAX, MIN, std::nullopt}, StampCase{"NegativeClockWithinTheBound", -5, -10, 5},
        StampCase{"HighestClockAndStamp", MAX, MAX - 1, 1}),
    [](const auto &row) { return std::string(row.param.name); });

// A peer's report raises the disconnection signal for any named id, even one with no record. It
// leaves the named player's record connected and is not relayed.
TEST_F(HeartbeatTest, APeersReportRaisesTheLocalSignalButLeavesTheRecord) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER, THIRD_PLAYER});

    receive_report(REMOTE_PLAYER, THIRD_PLAYER);
    receive_report(REMOTE_PLAYER, 999);
    EXPECT_THAT(disconnected, IsEmpty()) << "raised on the main thread, by deferred calls";
    next_frame();

    EXPECT_THAT(disconnected, ElementsAre(THIRD_PLAYER, 999));
    // What a peer says is logged at most once a second: the second report's line is left out.
    EXPECT_THAT(monitor_lines(), ElementsAre("WARNING|Player 303 has disconnected (identified by another player)"));
    EXPECT_TRUE(record(THIRD_PLAYER).is_player_connected());
    EXPECT_THAT(gateway.messages(), IsEmpty());
}

// A report naming LOCAL_PLAYER (101) is logged but raises no signal.
TEST_F(HeartbeatTest, APeersReportThatNamesThisPeerIsIgnored) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER});

    receive_report(REMOTE_PLAYER, LOCAL_PLAYER);
    next_frame();

    EXPECT_THAT(disconnected, IsEmpty());
    EXPECT_EQ(engine.count_log_messages("Player 101 was reported disconnected by another player", "WARNING"), 1U);
}

// A message of another kind, and one carrying no kind at all, produce no send and no signal.
TEST_F(HeartbeatTest, OtherMessageKindsAreIgnored) {
    enter_game({LOCAL_PLAYER, REMOTE_PLAYER});

    manager->unsafe_process_network_event(test_support::received_event(REMOTE_PLAYER, game_events::GoldCollected(5)));
    flatbuffers::FlatBufferBuilder builder;
    flatice::GameMessageBuilder root(builder);
    const auto bytes = game_events::GameEvent::to_ice_message(builder, root); // no kind at all
    IncomingMessage empty(REMOTE_PLAYER, 1,
                          std::string_view(reinterpret_cast<const char *>(bytes.first), bytes.second));
    // The empty message must still deserialise, so that the monitor itself is what ignores it.
    ASSERT_TRUE(empty.deserialise());
    manager->unsafe_process_network_event(std::move(empty));
    next_frame();

    EXPECT_THAT(gateway.messages(), IsEmpty());
    EXPECT_THAT(disconnected, IsEmpty());
}

// The game screen registers the monitor as an observer before its ready step: what arrives
// before it is dropped, not read against records and ids that do not exist yet.
TEST_F(HeartbeatTest, MessagesBeforeTheReadyStepAreDropped) {
    // The manager is built but not yet in the tree, so it has had no ready step.
    set_online_session(true);
    manager = make_manager();

    receive_heartbeat(REMOTE_PLAYER, REMOTE_PLAYER, PEER_STAMP);
    receive_report(REMOTE_PLAYER, REMOTE_PLAYER);
    engine.add_to_root(manager);
    next_frame();
    EXPECT_THAT(gateway.messages(), IsEmpty());
    EXPECT_THAT(disconnected, IsEmpty());
    // Two dropped, one line: peers' messages are logged at most once a second.
    EXPECT_EQ(engine.count_log_messages("dropped: the heartbeat monitor is not ready", "WARNING"), 1U);

    // After the ready step, the same heartbeat is echoed at once.
    receive_heartbeat(REMOTE_PLAYER, REMOTE_PLAYER, PEER_STAMP);
    EXPECT_THAT(sent_heartbeats(gateway), ElementsAre(SentHeartbeat{REMOTE_PLAYER, PEER_STAMP}));
}

// Without its timer and label, the ready step logs one error for each. The timeout handler still
// sends a heartbeat, and a peer's heartbeat is still echoed: two sends.
TEST_F(HeartbeatTest, WithoutItsChildrenItLogsThemAndStillAnswersPeers) {
    set_online_session(true);
    manager = memnew(HeartbeatManager);
    manager->set_game_message_bus(&bus);
    manager->set_network_message_gateway(&gateway);
    engine.add_to_root(manager);

    EXPECT_EQ(engine.count_log_messages("found no Timer at HeartbeatTimer", "ERROR"), 1U);
    EXPECT_EQ(engine.count_log_messages("found no Label at LatencyLabel", "ERROR"), 1U);
    manager->on_heartbeat_timer_timeout();
    receive_heartbeat(REMOTE_PLAYER, REMOTE_PLAYER, PEER_STAMP);
    EXPECT_EQ(sent_heartbeats(gateway).size(), 2U);
}

// With no time source set, the sent stamp falls between two readings of get_current_timestamp
// taken around the timeout.
TEST_F(HeartbeatTest, TheWallClockIsTheDefaultTimeSource) {
    set_online_session(true);
    manager = memnew(HeartbeatManager);
    manager->set_game_message_bus(&bus);
    manager->set_network_message_gateway(&gateway);
    engine.add_to_root(manager);

    const std::int64_t before = HeartbeatManager::get_current_timestamp();
    manager->on_heartbeat_timer_timeout();
    const std::int64_t after = HeartbeatManager::get_current_timestamp();

    const auto sent = sent_heartbeats(gateway);
    ASSERT_EQ(sent.size(), 1U);
    EXPECT_GE(sent[0].timestamp_ms, before);
    EXPECT_LE(sent[0].timestamp_ms, after);
}

} // namespace
