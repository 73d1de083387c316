// JuiceManager against the scripted fake of the juice functions: the configuration it gives an
// agent, every failure branch, the reports and their logs, and the rules of its one mutex.
#include "fake_juice.hpp"
#include "report_recorder.hpp"

#include "multiplayer/juice/juice_manager.h"
#include "multiplayer/juice/sdp_log_mask.h"
#include "sync/game_room.h"
#include "util/enum_util.h"
#include "util/log_rate_limiter.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <godot_standin_harness/log_capture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using godot::standin::testing::LogCapture;
using godot::standin::testing::LogRecord;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr std::int64_t PLAYER = 5;
constexpr std::int64_t REQUEST_ID = 7;
// ICE_PASSWORD is placed in SAMPLE_SDP's ice-pwd line so that tests can count it in the captured
// log. A masked SDP must not carry it, so that count is expected to be zero.
constexpr const char *ICE_PASSWORD = "fakeIcePassword0123456789";
// SAMPLE_SDP is a complete description with one host candidate. Tests compare the logged form with
// SdpLogMask::mask(SAMPLE_SDP) rather than with the raw text.
const std::string SAMPLE_SDP = std::string("v=0\r\nm=application 0 ICE/SDP\r\nc=IN IP4 0.0.0.0\r\n"
                                           "a=ice-ufrag:abcd\r\na=ice-pwd:") +
                               ICE_PASSWORD + "\r\na=candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host\r\n";

// options_for builds options with a STUN server and no TURN servers. Because the request id
// defaults to REQUEST_ID, a second stream for the same player needs an explicit id, as
// DisconnectDestroysOneAgentWhenAPlayerHasTwo gives.
ICEOptions options_for(std::int64_t player_id, std::int64_t request_id = REQUEST_ID) {
    ICEOptions options;
    options.request_id = request_id;
    options.player_id = player_id;
    options.stun_server_host = "stun.quillmoor.test";
    options.stun_server_port = 3478;
    return options;
}

// Each case gets a fresh manager wired to three callbacks. Each callback turns its arguments into
// one string in reports, so a whole sequence of reports can be compared with ElementsAre.
class JuiceManagerTest : public testing::Test {
protected:
    JuiceManagerTest() {
        // The fake's script and agent records are reset here, so agent(0) and agents().back()
        // refer only to agents this case created.
        fake_juice::reset();
        // Each case sees the rate-limited lines, as in a process of its own.
        LogRateLimiter::forget_all();
    }

    // open_stream expects creation to succeed and returns the newest agent's handle. The fire_*
    // helpers take that handle to play a library callback from that agent.
    juice_agent_t *open_stream(std::int64_t player_id, std::int64_t request_id = REQUEST_ID) {
        EXPECT_TRUE(manager->create_stream(options_for(player_id, request_id)));
        return fake_juice::agents().back().handle;
    }

    // lines_at keeps captured order and filters on the level name. ElementsAre on its result
    // therefore also proves that no other line was logged at that level.
    std::vector<std::string> lines_at(std::string_view level) const {
        std::vector<std::string> lines;
        for (const LogRecord &record : log.records()) {
            if (record.level == level) {
                lines.push_back(record.message);
            }
        }
        return lines;
    }

    LogCapture log;
    fake_juice::ReportRecorder reports;
    // For player 5, request 7 and a success, the gathering callback records "gathering 5 7 true".
    ICEManager::CandidateGatheringCallback gathering = [this](std::int64_t player, std::int64_t request, bool success) {
        reports.record("gathering " + std::to_string(player) + " " + std::to_string(request) + " " +
                       (success ? "true" : "false"));
    };
    ICEManager::CandidateStateCallback state = [this](std::int64_t player, std::int64_t request,
                                                      ICEConnectionState new_state) {
        reports.record("state " + std::to_string(player) + " " + std::to_string(request) + " " +
                       EnumUtil::to_string(new_state));
    };
    ICEManager::MessageCallback message = [this](std::int64_t player, std::int64_t request,
                                                 const std::string_view &bytes) {
        reports.record("message " + std::to_string(player) + " " + std::to_string(request) + " " + std::string(bytes));
    };
    // Members are initialised in declaration order, so the callbacks exist before the manager is
    // built. They are destroyed in reverse order, so the manager is torn down first, while log
    // still captures its closing lines (DestructionClosesEveryAgent relies on this).
    std::unique_ptr<JuiceManager> manager = std::make_unique<JuiceManager>(gathering, state, message);
};

TEST_F(JuiceManagerTest, StaticInitSetsTheInfoLevelAndRoutesTheLibraryLog) {
    // static_init is expected to set the library's log level to INFO and route its log lines to
    // JuiceManager::juice_logger.
    EXPECT_TRUE(manager->static_init());
    EXPECT_EQ(fake_juice::log_level(), JUICE_LOG_LEVEL_INFO);
    EXPECT_EQ(fake_juice::log_handler(), &JuiceManager::juice_logger);
    manager->static_close();
    // static_close leaves the library's log handler pointing at juice_logger.
    EXPECT_EQ(fake_juice::log_handler(), &JuiceManager::juice_logger);
}

// Two TURN servers are given here so the test can check their order and fields, and check that
// none of their passwords reaches the log.
TEST_F(JuiceManagerTest, StreamGetsAThreadModeAgentWithItsServersAndStartsGathering) {
    ICEOptions options = options_for(PLAYER);
    options.turn_servers = {{"turn-a.quillmoor.test", 3478, "quillmoor", "first-secret"},
                            {"turn-b.quillmoor.test", 3479, "other", "second-secret"}};
    ASSERT_TRUE(manager->create_stream(options));

    const fake_juice::AgentRecord agent = fake_juice::agent(0);
    EXPECT_EQ(agent.config.concurrency_mode, JUICE_CONCURRENCY_MODE_THREAD);
    EXPECT_EQ(agent.stun_server_host, "stun.quillmoor.test");
    EXPECT_EQ(agent.config.stun_server_port, 3478);
    // In the recorded config the TURN pointer and count are expected null and zero. The servers
    // themselves are checked below through agent.turn_servers.
    EXPECT_EQ(agent.config.turn_servers, nullptr);
    EXPECT_EQ(agent.config.turn_servers_count, 0);
    EXPECT_EQ(agent.config.bind_address, nullptr);
    EXPECT_EQ(agent.config.local_port_range_begin, 0);
    EXPECT_EQ(agent.config.local_port_range_end, 0);
    EXPECT_EQ(agent.config.cb_state_changed, &JuiceManager::juice_cb_state_changed);
    EXPECT_EQ(agent.config.cb_candidate, &JuiceManager::juice_cb_candidate);
    EXPECT_EQ(agent.config.cb_gathering_done, &JuiceManager::juice_cb_gathering_done);
    EXPECT_EQ(agent.config.cb_recv, &JuiceManager::juice_cb_recv);
    // user_ptr is the manager itself. The static callbacks take it as their last argument, as the
    // direct calls in UnknownAgentTest show.
    EXPECT_EQ(agent.config.user_ptr, manager.get());
    ASSERT_EQ(agent.turn_servers.size(), 2U);
    EXPECT_EQ(agent.turn_servers[0].host, "turn-a.quillmoor.test");
    EXPECT_EQ(agent.turn_servers[0].port, 3478);
    EXPECT_EQ(agent.turn_servers[0].username, "quillmoor");
    EXPECT_EQ(agent.turn_servers[0].password, "first-secret");
    EXPECT_EQ(agent.turn_servers[1].host, "turn-b.quillmoor.test");
    EXPECT_EQ(agent.turn_servers[1].password, "second-secret");
    EXPECT_TRUE(agent.gathering_started);

    EXPECT_THAT(lines_at("INFO"), ElementsAre("Juice agent created for communication to player 5",
                                              "Gathering ICE candidates for player 5"));
    // get_stream_id answers with the request id the stream was opened with.
    EXPECT_EQ(manager->get_stream_id(PLAYER), REQUEST_ID);
    // Neither TURN password ("first-secret", "second-secret") may appear anywhere in the log.
    EXPECT_EQ(log.count("secret"), 0U);
}

TEST_F(JuiceManagerTest, EmptyStunHostMeansNoStunServer) {
    ICEOptions options = options_for(PLAYER);
    options.stun_server_host.clear();
    ASSERT_TRUE(manager->create_stream(options));
    // A cleared host means the agent is created without a STUN server host at all, rather than
    // with an empty one.
    EXPECT_FALSE(fake_juice::agent(0).stun_server_host_given);
}

// When creation fails there is no stream record, so get_stream_id gives nullopt, and the failure
// is logged at CRITICAL.
TEST_F(JuiceManagerTest, AgentThatCannotBeCreatedIsCriticalAndNotRecorded) {
    fake_juice::set_script({.create_fails = true});
    EXPECT_FALSE(manager->create_stream(options_for(PLAYER)));
    EXPECT_THAT(lines_at("CRITICAL"), ElementsAre("Failed to create Juice agent for communication to player 5"));
    EXPECT_EQ(manager->get_stream_id(PLAYER), std::nullopt);
}

// No more agents than a room has other players: the one past the bound is refused before the
// library is asked, and a closed agent frees its place.
TEST_F(JuiceManagerTest, AgentsPastWhatARoomHoldsAreRefused) {
    // The static_assert ties the agent bound to the room's peer-link count at compile time. If
    // either constant changes alone, this file no longer builds.
    static_assert(JuiceManager::MAX_AGENTS == game_room::MAX_PEER_LINKS);
    // The loop fills every place with distinct players 1 to MAX_AGENTS.
    for (std::int64_t player = 1; player <= static_cast<std::int64_t>(JuiceManager::MAX_AGENTS); ++player) {
        open_stream(player);
    }

    // The refusal happens before the library is called: the fake's agent count stays at
    // MAX_AGENTS.
    EXPECT_FALSE(manager->create_stream(options_for(99)));

    EXPECT_EQ(fake_juice::agents().size(), JuiceManager::MAX_AGENTS);
    EXPECT_THAT(lines_at("WARNING"),
                ElementsAre(fmt::format("Refusing a Juice agent for communication to player 99: {} agents are open, "
                                        "one per other player a room holds",
                                        JuiceManager::MAX_AGENTS)));
    EXPECT_EQ(manager->get_stream_id(99), std::nullopt);
    // Disconnecting player 1 frees one place, so player 99 can then be admitted.
    EXPECT_TRUE(manager->disconnect_player(1));
    EXPECT_TRUE(manager->create_stream(options_for(99)));
}

// When gathering cannot start, create_stream returns false, yet the stream stays recorded under
// REQUEST_ID and its agent is not destroyed. A later disconnect_player is what removes it.
TEST_F(JuiceManagerTest, GatheringThatCannotStartFailsTheStreamButKeepsTheAgent) {
    fake_juice::set_script({.gather_result = JUICE_ERR_FAILED});
    EXPECT_FALSE(manager->create_stream(options_for(PLAYER)));
    EXPECT_THAT(lines_at("ERROR"), ElementsAre("Failed to gather ICE candidates for player 5. Error code: -2"));
    EXPECT_EQ(manager->get_stream_id(PLAYER), REQUEST_ID);
    EXPECT_FALSE(fake_juice::agent(0).destroyed);
}

TEST_F(JuiceManagerTest, GatheringDoneStoresTheDescriptionAndReportsSuccess) {
    // The script makes the fake's local description SAMPLE_SDP, which the manager reads when
    // gathering ends.
    fake_juice::set_script({.local_description = SAMPLE_SDP});
    juice_agent_t *agent = open_stream(PLAYER);
    fake_juice::fire_gathering_done(agent);

    EXPECT_THAT(reports.take(), ElementsAre("gathering 5 7 true"));
    // Handling gathering-done also marks the agent's remote gathering as done, and reads the
    // description through a buffer of exactly LOCAL_DESCRIPTION_SIZE.
    EXPECT_TRUE(fake_juice::agent(0).remote_gathering_done);
    EXPECT_EQ(fake_juice::agent(0).local_description_buffer_size, JuiceManager::LOCAL_DESCRIPTION_SIZE);
    EXPECT_EQ(manager->get_ice_sdp_string(PLAYER), SAMPLE_SDP);
    EXPECT_EQ(
        log.count("Juice Agent for player 5 has finished gathering candidates. SDP: " + SdpLogMask::mask(SAMPLE_SDP),
                  "INFO"),
        1U);
    EXPECT_EQ(log.count(ICE_PASSWORD), 0U);
}

// With N equal to LOCAL_DESCRIPTION_SIZE, the script offers N 'a's followed by "beyond". The
// stored SDP is exactly the N 'a's, so none of the N characters is lost to a terminator.
TEST_F(JuiceManagerTest, DescriptionThatFillsTheWholeBufferIsKeptWhole) {
    const std::string longest(JuiceManager::LOCAL_DESCRIPTION_SIZE, 'a');
    fake_juice::set_script({.local_description = longest + "beyond"});
    fake_juice::fire_gathering_done(open_stream(PLAYER));
    EXPECT_EQ(manager->get_ice_sdp_string(PLAYER), longest);
}

TEST_F(JuiceManagerTest, GatheringWithoutADescriptionReportsFailureAndLeavesTheSdpEmpty) {
    // A failing description fetch turns gathering-done into a failure report, and nothing is
    // stored.
    fake_juice::set_script({.local_description_result = JUICE_ERR_TOO_LARGE});
    fake_juice::fire_gathering_done(open_stream(PLAYER));

    EXPECT_THAT(reports.take(), ElementsAre("gathering 5 7 false"));
    EXPECT_THAT(lines_at("ERROR"), ElementsAre("Juice Agent for player 5 failed to get the local SDP. Error: -6"));
    EXPECT_EQ(manager->get_ice_sdp_string(PLAYER), std::nullopt);
    // Asking for the SDP afterwards logs that it is empty, which is a different warning from the
    // not-yet-complete one.
    EXPECT_EQ(log.count("ICE SDP is empty for player 5", "WARNING"), 1U);
}

// An SDP is none in two cases that log different warnings: gathering still running for a known
// player, and no stream at all for player 9.
TEST_F(JuiceManagerTest, DescriptionIsNoneBeforeGatheringEndsAndForAnUnknownPlayer) {
    open_stream(PLAYER);
    EXPECT_EQ(manager->get_ice_sdp_string(PLAYER), std::nullopt);
    EXPECT_EQ(log.count("ICE candidate gathering is not yet complete for player 5", "WARNING"), 1U);
    EXPECT_EQ(manager->get_ice_sdp_string(9), std::nullopt);
    EXPECT_EQ(log.count("Failed to get ICE SDP for player 9 as the player is not found", "WARNING"), 1U);
    EXPECT_EQ(manager->get_stream_id(9), std::nullopt);
}

// juice_state holds the library's raw number, juice_name is the word the manager logs for it, and
// expected is the game's state.
struct StateCase {
    int juice_state;
    const char *juice_name;
    ICEConnectionState expected;
};

// PrintTo makes gtest show the state's name, not its raw bytes, when a case fails.
void PrintTo(const StateCase &state_case, std::ostream *out) {
    *out << state_case.juice_name;
}

class StateMappingTest : public JuiceManagerTest, public testing::WithParamInterface<StateCase> {};

// The mapping is checked twice: directly through the static get_ice_connection_state, and through
// the state callback, where it must be reported and logged.
TEST_P(StateMappingTest, IsReportedAndLoggedAsTheGameSeesIt) {
    // An int is cast to juice_state_t so that values beyond the library's named states can be
    // passed in.
    const auto juice_state = static_cast<juice_state_t>(GetParam().juice_state);
    EXPECT_EQ(JuiceManager::get_ice_connection_state(juice_state), GetParam().expected);

    // The log line gives both names, for example "completed (" followed by the mapped game state
    // and ")".
    fake_juice::fire_state_changed(open_stream(PLAYER), juice_state);
    const std::string mapped = EnumUtil::to_string(GetParam().expected);
    EXPECT_THAT(reports.take(), ElementsAre("state 5 7 " + mapped));
    EXPECT_EQ(log.count("Juice Agent for player 5 changed state to " + std::string(GetParam().juice_name) + " (" +
                            mapped + ")",
                        "INFO"),
              1U);
}

// Values 6 and 7 lie outside the library's states but inside what its enumeration can hold.
INSTANTIATE_TEST_SUITE_P(JuiceStates, StateMappingTest,
                         testing::Values(StateCase{0, "disconnected", ICEConnectionState::FAILED},
                                         StateCase{1, "gathering", ICEConnectionState::CONNECTING},
                                         StateCase{2, "connecting", ICEConnectionState::CONNECTING},
                                         StateCase{3, "connected", ICEConnectionState::CONNECTING},
                                         StateCase{4, "completed", ICEConnectionState::CONNECTED},
                                         StateCase{5, "failed", ICEConnectionState::FAILED},
                                         StateCase{6, "unknown", ICEConnectionState::FAILED},
                                         StateCase{7, "unknown", ICEConnectionState::FAILED}),
                         [](const testing::TestParamInfo<StateCase> &param_info) {
                             // Test names take the form name_number, for example "completed_4" or
                             // "unknown_6", so the two unknown cases stay distinct.
                             return std::string(param_info.param.juice_name) + "_" +
                                    std::to_string(param_info.param.juice_state);
                         });

// A discovered candidate reaches no callback; it only produces one INFO line that carries the
// request id as well.
TEST_F(JuiceManagerTest, CandidateIsOnlyLogged) {
    fake_juice::fire_candidate(open_stream(PLAYER), "a=candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host");
    EXPECT_THAT(reports.take(), IsEmpty());
    EXPECT_EQ(log.count("Juice Agent for player 5 and request id 7 discovered a candidate. SDP: "
                        "a=candidate:1 1 UDP 2015363327 127.0.0.1 40000 typ host",
                        "INFO"),
              1U);
}

TEST_F(JuiceManagerTest, DatagramReachesTheMessageCallbackWithItsStream) {
    // The datagram is built with an explicit length of 3, so a zero byte sits between 'a' and 'b'.
    // The report keeps all three bytes, so the manager passes on the given length rather than
    // reading up to a terminator.
    fake_juice::fire_recv(open_stream(PLAYER), std::string("a\0b", 3));
    EXPECT_THAT(reports.take(), ElementsAre("message 5 7 " + std::string("a\0b", 3)));
}

// Calling an empty std::function throws std::bad_function_call. EXPECT_NO_THROW requires the
// manager to catch it and log its reason with the datagram's length.
TEST_F(JuiceManagerTest, EmptyFunctionCalledByTheMessageHandlerIsCaughtAndLogged) {
    const std::function<void()> unset;
    message = [&unset](std::int64_t, std::int64_t, const std::string_view &) { unset(); };
    EXPECT_NO_THROW(fake_juice::fire_recv(open_stream(PLAYER), "hello"));
    EXPECT_THAT(lines_at("ERROR"),
                ElementsAre("Juice Agent for player failed to call: on_message (message length 5). Reason: "
                            "bad_function_call"));
}

// name labels the case; report calls one static callback with a handle the manager has no record
// of; level and line give the single log line expected.
struct UnknownAgentCase {
    const char *name;
    std::function<void(JuiceManager &)> report;
    const char *level;
    const char *line;
};

void PrintTo(const UnknownAgentCase &unknown_case, std::ostream *out) {
    *out << unknown_case.name;
}

class UnknownAgentTest : public JuiceManagerTest, public testing::WithParamInterface<UnknownAgentCase> {};

// An agent whose record is gone (one being destroyed) reaches no callback.
TEST_P(UnknownAgentTest, ReportIsLoggedAndDropped) {
    // A stream is open, so the manager does hold an agent, just not the one the report comes from.
    open_stream(PLAYER);
    GetParam().report(*manager);
    EXPECT_THAT(reports.take(), IsEmpty());
    EXPECT_THAT(lines_at(GetParam().level), ElementsAre(GetParam().line));
}

// Unknown-agent reports differ in level: state and candidate log at ERROR, while gathering-done
// and datagrams log at WARNING.
INSTANTIATE_TEST_SUITE_P(
    EveryCallback, UnknownAgentTest,
    testing::Values(UnknownAgentCase{"state",
                                     [](JuiceManager &manager) {
                                         JuiceManager::juice_cb_state_changed(fake_juice::unknown_agent(),
                                                                              JUICE_STATE_COMPLETED, &manager);
                                     },
                                     "ERROR", "ICE state changed from an unknown agent. State: completed"},
                    UnknownAgentCase{"candidate",
                                     [](JuiceManager &manager) {
                                         JuiceManager::juice_cb_candidate(fake_juice::unknown_agent(), "a=candidate:x",
                                                                          &manager);
                                     },
                                     "ERROR", "ICE candidate discovered from an unknown agent. SDP: a=candidate:x"},
                    UnknownAgentCase{"gathering",
                                     [](JuiceManager &manager) {
                                         JuiceManager::juice_cb_gathering_done(fake_juice::unknown_agent(), &manager);
                                     },
                                     "WARNING", "ICE gathering done from an unknown agent"},
                    UnknownAgentCase{"datagram",
                                     [](JuiceManager &manager) {
                                         JuiceManager::juice_cb_recv(fake_juice::unknown_agent(), "abc", 3, &manager);
                                     },
                                     "WARNING", "Received a message of length 3 from an unknown agent"}),
    [](const testing::TestParamInfo<UnknownAgentCase> &param_info) { return std::string(param_info.param.name); });

TEST_F(JuiceManagerTest, RemoteDescriptionIsAppliedAsGivenAndLoggedMasked) {
    open_stream(PLAYER);
    // The remote SDP goes to the library unchanged; only its log line is masked.
    EXPECT_TRUE(manager->connect_ice_player(PLAYER, SAMPLE_SDP.c_str()));
    EXPECT_THAT(fake_juice::agent(0).remote_descriptions, ElementsAre(SAMPLE_SDP));
    EXPECT_EQ(log.count("Remote SDP set for player 5. SDP: " + SdpLogMask::mask(SAMPLE_SDP), "INFO"), 1U);
    EXPECT_EQ(log.count(ICE_PASSWORD), 0U);
}

TEST_F(JuiceManagerTest, RefusedRemoteDescriptionIsLoggedMaskedWithTheResult) {
    fake_juice::set_script({.set_remote_description_result = JUICE_ERR_INVALID});
    open_stream(PLAYER);
    EXPECT_FALSE(manager->connect_ice_player(PLAYER, SAMPLE_SDP.c_str()));
    // Even the failure line masks the SDP, and it carries the library's numeric result.
    EXPECT_THAT(lines_at("ERROR"), ElementsAre("Failed to set remote SDP for player 5 (using SDP '" +
                                               SdpLogMask::mask(SAMPLE_SDP) + "'). Error: -1"));
    EXPECT_EQ(log.count(ICE_PASSWORD), 0U);

    // A null SDP is logged as '' and fails with the same scripted result.
    EXPECT_FALSE(manager->connect_ice_player(PLAYER, nullptr));
    EXPECT_EQ(log.count("Failed to set remote SDP for player 5 (using SDP ''). Error: -1", "ERROR"), 1U);
}

TEST_F(JuiceManagerTest, RemoteDescriptionForAPlayerWithoutAnAgentIsRefused) {
    // Without a stream for the player, the manager fails and logs at ERROR.
    EXPECT_FALSE(manager->connect_ice_player(9, SAMPLE_SDP.c_str()));
    EXPECT_THAT(lines_at("ERROR"), ElementsAre("Failed to find player id 9 when setting the SDP"));
}

TEST_F(JuiceManagerTest, BroadcastWithoutAgentsFails) {
    std::string bytes = "ping";
    // The span covers the four bytes of "ping" inside the string.
    EXPECT_FALSE(manager->broadcast({reinterpret_cast<std::uint8_t *>(bytes.data()), 4}));
    EXPECT_THAT(lines_at("ERROR"), ElementsAre("No Juice agents found to broadcast a message of length 4"));
}

struct BroadcastCase {
    const char *name;
    // send_fails[i] true means the send to player i + 1 is scripted to fail.
    std::vector<bool> send_fails; // per player 1, 2, 3
};

void PrintTo(const BroadcastCase &broadcast_case, std::ostream *out) {
    *out << broadcast_case.name;
}

class BroadcastTest : public JuiceManagerTest, public testing::WithParamInterface<BroadcastCase> {};

// Every agent is sent to, whatever the others' results; one failure fails the broadcast.
TEST_P(BroadcastTest, SendsToEveryAgentAndLogsEachFailure) {
    const std::vector<bool> &send_fails = GetParam().send_fails;
    for (std::size_t index = 0; index < send_fails.size(); ++index) {
        // Players 1, 2 and 3 each get an agent, and a failing one is scripted per handle to return
        // JUICE_ERR_AGAIN.
        juice_agent_t *agent = open_stream(static_cast<std::int64_t>(index + 1));
        if (send_fails[index]) {
            fake_juice::set_send_result(agent, JUICE_ERR_AGAIN);
        }
    }
    // Creation lines are cleared, so only the broadcast's own lines are counted below.
    log.clear();
    std::string bytes = "state";
    // The broadcast is expected to succeed only when no send is scripted to fail.
    const bool all_sent = std::find(send_fails.begin(), send_fails.end(), true) == send_fails.end();
    EXPECT_EQ(manager->broadcast({reinterpret_cast<std::uint8_t *>(bytes.data()), 5}), all_sent);

    std::vector<std::string> expected_errors;
    for (std::size_t index = 0; index < send_fails.size(); ++index) {
        const fake_juice::AgentRecord agent = fake_juice::agent(index);
        if (send_fails[index]) {
            // A failed send leaves nothing in that agent's record of sent data.
            EXPECT_THAT(agent.sent, IsEmpty());
            EXPECT_EQ(
                log.count("Failed to send message of length 5 to player " + std::to_string(index + 1) + ". Error: -5",
                          "ERROR"),
                1U);
        } else {
            EXPECT_THAT(agent.sent, ElementsAre("state"));
        }
    }
    const std::size_t failures = static_cast<std::size_t>(std::count(send_fails.begin(), send_fails.end(), true));
    EXPECT_EQ(log.count("Failed to broadcast a message of length 5 to at least one person", "ERROR"),
              all_sent ? 0U : 1U);
    // ERROR lines are one per failed send plus one summary. That gives 0 for every_send_succeeds,
    // 1 + 1 = 2 for one_of_three_fails and 3 + 1 = 4 for every_send_fails.
    EXPECT_EQ(lines_at("ERROR").size(), failures + (all_sent ? 0U : 1U));
}

INSTANTIATE_TEST_SUITE_P(Agents, BroadcastTest,
                         testing::Values(BroadcastCase{"every_send_succeeds", {false, false, false}},
                                         BroadcastCase{"one_of_three_fails", {false, true, false}},
                                         BroadcastCase{"every_send_fails", {true, true, true}}),
                         [](const testing::TestParamInfo<BroadcastCase> &param_info) {
                             return std::string(param_info.param.name);
                         });

// Whether another thread could take the manager's mutex while juice_destroy ran: destroying an
// agent joins its thread, whose callback may be waiting for that mutex.
class DestroyWatch {
public:
    // The destroy hook runs inside juice_destroy on a new thread that stands for the agent's own
    // thread. Because it joins that thread before returning, each result is recorded before
    // destroy returns.
    explicit DestroyWatch(JuiceManager &manager) {
        fake_juice::Script script;
        script.on_destroy = [this, &manager](juice_agent_t *agent) {
            std::thread agent_thread([this, &manager, agent] {
                // try_lock from a different thread fails if the destroyer still holds the
                // manager's mutex. The thread then records false instead of blocking for ever.
                const bool free = manager.get_agents_mutex().try_lock();
                if (free) {
                    manager.get_agents_mutex().unlock();
                    // The agent's last callback, running while it is destroyed (with the mutex
                    // held by the destroyer it would wait for ever).
                    JuiceManager::juice_cb_recv(agent, "late", 4, &manager);
                }
                // watch_mutex guards the results vector, which the agent threads write and
                // results() reads.
                const std::lock_guard lock(watch_mutex);
                destroyed_with_mutex_free.push_back(free);
            });
            // Joining here gives destroy the wait-for-the-agent's-thread behaviour the comment
            // above the class describes.
            agent_thread.join();
        };
        fake_juice::set_script(std::move(script));
    }
    // The watch lives in the test body and dies before the fixture's manager. Clearing the script
    // stops the manager's own teardown from calling a hook that captured this dead watch.
    ~DestroyWatch() { fake_juice::set_script({}); }

    // Copy and move are deleted because the installed hook captured this object's address.
    DestroyWatch(const DestroyWatch &) = delete;
    DestroyWatch &operator=(const DestroyWatch &) = delete;
    DestroyWatch(DestroyWatch &&) = delete;
    DestroyWatch &operator=(DestroyWatch &&) = delete;

    // results returns a copy taken under the lock, so callers never touch the vector while an
    // agent thread writes to it.
    std::vector<bool> results() const {
        const std::lock_guard lock(watch_mutex);
        return destroyed_with_mutex_free;
    }

private:
    mutable std::mutex watch_mutex;
    std::vector<bool> destroyed_with_mutex_free;
};

// Player 6's agent is left open so the test can show that only the named player's agent is
// destroyed.
TEST_F(JuiceManagerTest, DisconnectDestroysThePlayersAgentWithTheMutexReleased) {
    const DestroyWatch watch(*manager);
    open_stream(PLAYER);
    open_stream(6);
    log.clear();

    // The single true result shows the mutex was free during juice_destroy. The late datagram is
    // logged as coming from an unknown agent, so the record is gone before destroy runs.
    EXPECT_TRUE(manager->disconnect_player(PLAYER));
    EXPECT_THAT(watch.results(), ElementsAre(true));
    EXPECT_TRUE(fake_juice::agent(0).destroyed);
    EXPECT_FALSE(fake_juice::agent(1).destroyed);
    EXPECT_EQ(manager->get_stream_id(PLAYER), std::nullopt);
    EXPECT_THAT(reports.take(), IsEmpty()) << "the destroyed agent's late datagram reaches nobody";
    EXPECT_THAT(lines_at("WARNING"), ElementsAre("Destroying Juice agent that handles player id 5",
                                                 "Received a message of length 4 from an unknown agent"));
}

TEST_F(JuiceManagerTest, DisconnectOfAPlayerWithoutAnAgentLogsNothing) {
    EXPECT_FALSE(manager->disconnect_player(PLAYER));
    // A miss returns false without logging anything.
    EXPECT_THAT(log.messages(), IsEmpty());
}

// The lobby closes a player's stream before opening another; where two exist one goes at a time.
TEST_F(JuiceManagerTest, DisconnectDestroysOneAgentWhenAPlayerHasTwo) {
    // The same player gets request ids 1 and 2. Each disconnect destroys one agent, and the third
    // finds none.
    open_stream(PLAYER, 1);
    open_stream(PLAYER, 2);
    EXPECT_TRUE(manager->disconnect_player(PLAYER));
    EXPECT_TRUE(manager->get_stream_id(PLAYER).has_value());
    EXPECT_TRUE(manager->disconnect_player(PLAYER));
    EXPECT_FALSE(manager->disconnect_player(PLAYER));
    EXPECT_TRUE(fake_juice::agent(0).destroyed && fake_juice::agent(1).destroyed);
}

TEST_F(JuiceManagerTest, StopWithoutAgentsLogsNothing) {
    // stop returns the manager itself, so its result can be compared with manager.get().
    EXPECT_EQ(&manager->stop(), manager.get());
    EXPECT_THAT(log.messages(), IsEmpty());
}

// Both agents must be destroyed with the mutex free. The result order follows destroy order, which
// here is one true per agent.
TEST_F(JuiceManagerTest, StopDestroysEveryAgentWithTheMutexReleased) {
    const DestroyWatch watch(*manager);
    open_stream(PLAYER);
    open_stream(6);
    log.clear();

    manager->stop();
    EXPECT_THAT(watch.results(), ElementsAre(true, true));
    EXPECT_TRUE(fake_juice::agent(0).destroyed && fake_juice::agent(1).destroyed);
    EXPECT_EQ(manager->get_stream_id(PLAYER), std::nullopt);
    EXPECT_EQ(manager->get_stream_id(6), std::nullopt);

    std::vector<std::string> warnings = lines_at("WARNING");
    // std::erase removes every late-datagram line, since those are interleaved with the destroy
    // lines.
    std::erase(warnings, "Received a message of length 4 from an unknown agent");
    ASSERT_EQ(warnings.size(), 4U);
    EXPECT_EQ(warnings.front(), "Closing Juice session...");
    // The destroy order between players is not fixed, so only the set of middle lines is checked.
    EXPECT_THAT(
        std::vector(warnings.begin() + 1, warnings.end() - 1),
        testing::UnorderedElementsAre("Destroying communication to player 5", "Destroying communication to player 6"));
    EXPECT_EQ(warnings.back(), "All Juice sessions closed");
}

TEST_F(JuiceManagerTest, DestructionClosesEveryAgent) {
    open_stream(PLAYER);
    // Resetting the pointer runs the destructor, which is expected to destroy open agents the way
    // stop does.
    manager.reset();
    EXPECT_TRUE(fake_juice::agent(0).destroyed);
    EXPECT_EQ(log.count("Destroying communication to player 5", "WARNING"), 1U);
}

// The mutex serialises the callbacks of all agents: two agents' threads never run the
// listener's callback at the same time.
TEST_F(JuiceManagerTest, CallbacksOfDifferentAgentsNeverOverlap) {
    // inside counts callbacks running at once, and any count above zero on entry marks an overlap.
    // The yield widens the window in which a second thread could enter.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    std::atomic<int> delivered{0};
    message = [&](std::int64_t, std::int64_t, const std::string_view &) {
        if (inside.fetch_add(1) != 0) {
            overlapped = true;
        }
        std::this_thread::yield();
        inside.fetch_sub(1);
        delivered.fetch_add(1);
    };
    constexpr int DATAGRAMS_PER_AGENT = 500;
    std::vector<std::thread> agent_threads;
    // Three agents each fire 500 datagrams from their own thread, so 1500 must be delivered with
    // no overlap at all.
    for (const std::int64_t player : {1, 2, 3}) {
        juice_agent_t *agent = open_stream(player);
        agent_threads.emplace_back([agent] {
            for (int count = 0; count < DATAGRAMS_PER_AGENT; ++count) {
                fake_juice::fire_recv(agent, "tick");
            }
        });
    }
    for (std::thread &thread : agent_threads) {
        thread.join();
    }
    EXPECT_EQ(delivered.load(), 3 * DATAGRAMS_PER_AGENT);
    EXPECT_FALSE(overlapped.load());
}

struct LogLevelCase {
    int juice_level;
    const char *name;
    // An empty program_level means the line must be dropped.
    const char *program_level; // empty: dropped
};

void PrintTo(const LogLevelCase &level_case, std::ostream *out) {
    *out << level_case.name;
}

// No manager is needed, since juice_logger is static and only the log capture is used.
class JuiceLoggerTest : public testing::TestWithParam<LogLevelCase> {
protected:
    LogCapture log;
};

// The text is logged as it is: braces and percent signs are not formatting to the program's log.
TEST_P(JuiceLoggerTest, LineKeepsItsTextAtTheMappedLevel) {
    // The text contains brace placeholders, a format spec and a percent sign. If it were used as a
    // format string, it would be changed or rejected instead of logged as it is.
    const std::string text = "libnice: pair {0} of {} checked, 100% {:>5} done";
    // The cast lets 7, which lies beyond the library's named levels, reach the logger.
    JuiceManager::juice_logger(static_cast<juice_log_level_t>(GetParam().juice_level), text.c_str());
    const std::vector<LogRecord> records = log.records();
    if (std::string_view(GetParam().program_level).empty()) {
        EXPECT_THAT(records, IsEmpty());
        return;
    }
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(records[0].level, GetParam().program_level);
    EXPECT_EQ(records[0].message, text);
    // The record names juice_manager.cpp as its source file.
    EXPECT_EQ(records[0].file, "juice_manager.cpp");
}

INSTANTIATE_TEST_SUITE_P(JuiceLevels, JuiceLoggerTest,
                         testing::Values(LogLevelCase{0, "verbose", ""}, LogLevelCase{1, "debug", ""},
                                         LogLevelCase{2, "info", "INFO"}, LogLevelCase{3, "warn", "WARNING"},
                                         LogLevelCase{4, "error", "ERROR"}, LogLevelCase{5, "fatal", "CRITICAL"},
                                         LogLevelCase{6, "none", ""}, LogLevelCase{7, "out_of_range", "INFO"}),
                         [](const testing::TestParamInfo<LogLevelCase> &param_info) {
                             return std::string(param_info.param.name);
                         });

} // namespace
