// The lobby's share of the peer links of a joining player: the server's set-up messages fed to it
// as bytes, real ICE agents on loopback behind the global traversal node, the agents' reports
// reaching the lobby on their own threads, and the requests a recording server receives.
#include "support/lobby_links_fixture.hpp"

#include "debug_config/debug_config.h"
#include "descriptor_shortage.hpp"
#include "link_peer.hpp"
#include "loopback_network.hpp"
#include "multiplayer/juice/ice_options.h"
#include "support/ice_passwords.hpp"
#include "sync/game_room.h"
#include "util/gd_colours.h"

#include <fmt/format.h>
#include <godot_cpp/classes/button.hpp>
#include <godot_cpp/classes/item_list.hpp>
#include <godot_cpp/core/object.hpp>
#include <godot_standin/threaded_loading.hpp>
#include <godot_standin_harness/user_input.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using namespace godot;
using link_messages::Player;
using link_messages::SdpReport;
using link_messages::StatusReport;
using link_messages::Stream;
using lobby_test::LobbyLinksTest;
using test_support::LoopbackSyncServer;

constexpr std::int64_t NO_ICE_REQUEST_ID = std::numeric_limits<std::int64_t>::min();

// The process reads its ICE servers from a property file of its own that names none: gathering
// then needs nothing but the loopback interface. Set before anything reads the file.
const struct LoopbackIceServers {
    LoopbackIceServers()
        : path(std::filesystem::temp_directory_path() /
               ("quillmoor-lobby-links-" + std::to_string(::getpid()) + ".info")) {
        std::ofstream(path) << "game\n{\n    ice\n    {\n        stun_host \"\"\n        turn_host \"\"\n    }\n}\n";
        setenv(GameDebugConfig::PROPERTY_FILE_VARIABLE, path.c_str(), 1);
    }
    ~LoopbackIceServers() { std::filesystem::remove(path); }
    LoopbackIceServers(const LoopbackIceServers &) = delete;
    LoopbackIceServers &operator=(const LoopbackIceServers &) = delete;

    std::filesystem::path path;
} loopback_ice_servers;

// A member told of a joining player opens a stream under the join's request id; the agent's
// gathering, reported on its own thread, reaches the server as the stream's description.
TEST_F(LobbyLinksTest, MemberOpensAStreamAndReportsItsDescription) {
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);

    lobby->sync_on_message(link_messages::about_to_join(Player{20, "Bob"}, 501));

    EXPECT_EQ(traversal()->get_ice_request_id(20), 501);
    ASSERT_FALSE(chat_texts(lobby).empty());
    EXPECT_EQ(chat_texts(lobby).back(), "Bob is attempting to join the room...");
    EXPECT_EQ(chat_lines(lobby)->get_item_custom_fg_color(chat_lines(lobby)->get_item_count() - 1), GDColours::WHITE);
    EXPECT_EQ(count_log("Player 20 (Bob) is about to join the room", "INFO"), 1U);
    EXPECT_EQ(count_log("Successfully created NAT stream for player 20", "INFO"), 1U);

    const std::vector<SdpReport> reports = link_messages::sdp_reports(requests(1));
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_TRUE(reports[0].success);
    EXPECT_EQ(reports[0].player_id, 20);
    EXPECT_EQ(reports[0].ice_request_id, 501);
    EXPECT_NE(reports[0].sdp.find("a=candidate:"), std::string::npos) << reports[0].sdp;
    EXPECT_EQ(reports[0].sdp, traversal()->get_ice_sdp_string(20));
    EXPECT_EQ(requests().size(), 1U) << "the about-to-join message itself is not answered";
}

// The joining player drops every older stream and opens one per member, each reported.
TEST_F(LobbyLinksTest, JoiningPlayerReplacesItsStreamsWithOnePerMember) {
    LobbyScreen *lobby = boot_online(30);
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 99, 400);

    lobby->sync_on_message(link_messages::create_streams(std::vector<std::int64_t>{10, 20}, 502));

    EXPECT_EQ(traversal()->get_ice_request_id(99), NO_ICE_REQUEST_ID);
    EXPECT_EQ(traversal()->get_ice_request_id(10), 502);
    EXPECT_EQ(traversal()->get_ice_request_id(20), 502);
    EXPECT_EQ(count_log("Received ICE stream creation response for 2 players. ICE request id: 502", "INFO"), 1U);
    std::vector<SdpReport> reports = link_messages::sdp_reports(requests(2));
    ASSERT_EQ(reports.size(), 2U);
    std::sort(reports.begin(), reports.end(),
              [](const SdpReport &first, const SdpReport &second) { return first.player_id < second.player_id; });
    for (const SdpReport &report : reports) {
        EXPECT_TRUE(report.success);
        EXPECT_EQ(report.ice_request_id, 502);
        EXPECT_FALSE(report.sdp.empty());
    }
    EXPECT_EQ(reports[0].player_id, 10);
    EXPECT_EQ(reports[1].player_id, 20);
}

// The descriptions the lobby logs, its own gathered one and a peer's it could not apply, show
// their ICE password masked, as every other log line does.
TEST_F(LobbyLinksTest, LoggedDescriptionsHaveTheirPasswordMasked) {
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 20, 501);
    ASSERT_NE(traversal()->get_ice_sdp_string(20).value_or("").find("a=ice-pwd:"), std::string::npos);

    lobby->sync_on_message(link_messages::connect_players(
        std::vector<Stream>{{77, "v=0\r\na=ice-ufrag:Ab3d\r\na=ice-pwd:peerssecretpassword1234\r\n"}}, 501));

    std::string log;
    for (const std::string &line : engine.log_messages()) {
        log += line + "\n";
    }
    EXPECT_EQ(lobby_test::clear_ice_passwords(log), std::vector<std::string>{});
    EXPECT_EQ(count_log("Successfully gathered ICE candidates for player 20: "), 1U);
    EXPECT_EQ(count_log("a=ice-pwd:********"), count_log("a=ice-pwd:"));
    EXPECT_EQ(count_log("Failed to connect to player 77 using SDP 'v=0\r\na=ice-ufrag:Ab3d\r\na=ice-pwd:********\r\n'",
                        "WARNING"),
              1U);
}

// A player announced again gets a new stream in place of the old one: one agent per player.
TEST_F(LobbyLinksTest, RepeatedAboutToJoinKeepsOneStreamPerPlayer) {
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 20, 501);

    lobby->sync_on_message(link_messages::about_to_join(Player{20, "Bob"}, 502));

    EXPECT_EQ(traversal()->get_stream_id(20), 502);
    EXPECT_EQ(count_log("Destroying Juice agent that handles player id 20", "WARNING"), 1U);
    const std::vector<SdpReport> reports = link_messages::sdp_reports(requests(1));
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].ice_request_id, 502);
    // Closing the player's stream once leaves none behind.
    EXPECT_TRUE(traversal()->disconnect_player(20));
    EXPECT_EQ(traversal()->get_stream_id(20), std::nullopt);
}

// A server naming joining player after joining player cannot make the client hold more agents
// (a thread and a few descriptors each) than a room has other players: each one past the bound
// is refused at once, as a stream that cannot be created.
TEST_F(LobbyLinksTest, AgentsStayWithinWhatARoomHoldsWhateverTheServerAnnounces) {
    constexpr std::int64_t ANNOUNCED = 500;
    constexpr auto LINKS = static_cast<std::int64_t>(game_room::MAX_PEER_LINKS);
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);

    for (std::int64_t id = 1000; id < 1000 + ANNOUNCED; ++id) {
        lobby->sync_on_message(link_messages::about_to_join(Player{id, "Joiner"}, 700));
    }

    std::vector<std::int64_t> with_stream;
    for (std::int64_t id = 1000; id < 1000 + ANNOUNCED; ++id) {
        if (traversal()->get_stream_id(id).has_value()) {
            with_stream.push_back(id);
        }
    }
    std::vector<std::int64_t> first(static_cast<std::size_t>(LINKS));
    std::iota(first.begin(), first.end(), 1000);
    EXPECT_EQ(with_stream, first);
    const std::vector<SdpReport> reports = link_messages::sdp_reports(requests(ANNOUNCED));
    EXPECT_EQ(reports.size(), static_cast<std::size_t>(ANNOUNCED));
    EXPECT_EQ(std::count_if(reports.begin(), reports.end(), [](const SdpReport &report) { return report.success; }),
              LINKS);
    EXPECT_EQ(count_log("Refusing a Juice agent for communication to player", "WARNING"),
              static_cast<std::size_t>(ANNOUNCED - LINKS));
    EXPECT_EQ(lobby->get_pending_ice_joins().size(), static_cast<std::size_t>(LINKS));
}

// Out of descriptors the ICE library creates no agent: the process goes on, the lobby reports
// the stream it could not create and closes it, and later streams are made as before.
TEST_F(LobbyLinksTest, AgentCreationFailingForWantOfDescriptorsIsReported) {
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 30, 400);

    {
        // Two left: fewer than an agent needs, enough for a sanitizer's own checks.
        const test_support::DescriptorShortage shortage(2);
        lobby->sync_on_message(link_messages::about_to_join(Player{20, "Bob"}, 501));
    }

    EXPECT_EQ(count_log("Failed to create Juice agent for communication to player 20", "CRITICAL"), 1U);
    EXPECT_EQ(count_log("Failed to create NAT stream for player 20", "WARNING"), 1U);
    EXPECT_EQ(link_messages::sdp_reports(requests(1)), (std::vector<SdpReport>{{false, 20, "", 501}}));
    EXPECT_EQ(traversal()->get_stream_id(20), std::nullopt);
    EXPECT_FALSE(lobby->get_pending_ice_joins().contains(20));
    forget_requests();

    open_member_stream(lobby, 21, 502);
    EXPECT_EQ(traversal()->get_stream_id(21), 502);
    EXPECT_EQ(traversal()->get_stream_id(30), 400) << "the earlier stream is untouched";
}

struct CreateStreamsCase {
    const char *name;
    std::function<PackedByteArray()> message;
    // The older stream to player 99 is closed.
    bool streams_stopped;
};

void PrintTo(const CreateStreamsCase &row, std::ostream *out) {
    *out << row.name;
}

class CreateStreamsWithoutMembersTest : public LobbyLinksTest, public testing::WithParamInterface<CreateStreamsCase> {};

// Without members to reach nothing is opened or sent; only a message with a body stops streams.
TEST_P(CreateStreamsWithoutMembersTest, OpensNothingAndSendsNothing) {
    LobbyScreen *lobby = boot_online(30);
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 99, 400);

    lobby->sync_on_message(GetParam().message());

    EXPECT_EQ(traversal()->get_ice_request_id(99), GetParam().streams_stopped ? NO_ICE_REQUEST_ID : 400);
    EXPECT_TRUE(requests().empty());
}

// A list naming more members than a room holds is refused before any agent is made, reported
// as the first stream past the bound; a full room's list is opened whole.
TEST_F(LobbyLinksTest, CreateStreamsForMoreMembersThanARoomHoldsIsRefused) {
    constexpr std::size_t LISTED = 100000;
    LobbyScreen *lobby = boot_online(30);
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 99, 400);
    std::vector<std::int64_t> ids(LISTED);
    std::iota(ids.begin(), ids.end(), 1000);
    const std::int64_t first_refused = 1000 + static_cast<std::int64_t>(game_room::MAX_PEER_LINKS);

    lobby->sync_on_message(link_messages::create_streams(ids, 502));

    EXPECT_EQ(link_messages::sdp_reports(requests(1)), (std::vector<SdpReport>{{false, first_refused, "", 502}}));
    EXPECT_EQ(count_log(fmt::format("Refusing ICE streams to {} players: a room holds {} other players", LISTED,
                                    game_room::MAX_PEER_LINKS),
                        "WARNING"),
              1U);
    EXPECT_EQ(count_log("Creating NAT stream for player"), 1U) << "only the member stream made before";
    for (const std::int64_t id : {std::int64_t{99}, std::int64_t{1000}, first_refused - 1, first_refused}) {
        EXPECT_EQ(traversal()->get_stream_id(id), std::nullopt) << id;
    }
    forget_requests();

    // A full room's list: every other member linked.
    const std::vector<std::int64_t> full_room(ids.begin(), ids.begin() + (first_refused - 1000));
    lobby->sync_on_message(link_messages::create_streams(full_room, 503));
    EXPECT_EQ(link_messages::sdp_reports(requests(full_room.size())).size(), full_room.size());
    for (const std::int64_t id : full_room) {
        EXPECT_EQ(traversal()->get_stream_id(id), 503) << id;
    }
}

// A member named twice gets one stream.
TEST_F(LobbyLinksTest, CreateStreamsNamingAMemberTwiceOpensOneStream) {
    LobbyScreen *lobby = boot_online(30);
    ASSERT_NE(lobby, nullptr);

    lobby->sync_on_message(link_messages::create_streams(std::vector<std::int64_t>{10, 10}, 502));

    EXPECT_EQ(traversal()->get_stream_id(10), 502);
    EXPECT_TRUE(traversal()->disconnect_player(10));
    EXPECT_EQ(traversal()->get_stream_id(10), std::nullopt) << "no second agent left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, CreateStreamsWithoutMembersTest,
    testing::Values(
        CreateStreamsCase{"EmptyList", [] { return link_messages::create_streams(std::vector<std::int64_t>{}, 5); },
                          true},
        CreateStreamsCase{"AbsentList", [] { return link_messages::create_streams(std::nullopt, 5); }, true},
        CreateStreamsCase{
            "AbsentBody",
            [] { return link_messages::without_body(flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CREATE_ICE_STREAMS); },
            false}),
    [](const auto &row) { return std::string(row.param.name); });

// Two real agents on loopback: the lobby's and a peer's. The lobby applies the peer's description
// from the server and reports the link connected, on the join's request id.
TEST_F(LobbyLinksTest, PeersDescriptionConnectsTheLinkAndItIsReported) {
    if (const std::string reason = juice_test::why_not_loopback_only(); !reason.empty()) {
        GTEST_SKIP() << "Needs a network namespace with only loopback: " << reason;
    }
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    lobby->sync_on_message(link_messages::about_to_join(Player{20, "Bob"}, 503));
    const std::vector<SdpReport> lobby_side = link_messages::sdp_reports(requests(1));
    ASSERT_EQ(lobby_side.size(), 1U);
    forget_requests();

    juice_link::LinkPeer peer(20);
    ASSERT_TRUE(peer.manager().create_stream(juice_link::stream_options(503, LOCAL)));
    const auto deadline = juice_test::Clock::now() + DEADLINE;
    ASSERT_TRUE(peer.wait_for_gathering(LOCAL, deadline).has_value());
    const std::optional<std::string> peer_sdp = peer.manager().get_ice_sdp_string(LOCAL);
    ASSERT_TRUE(peer_sdp.has_value());
    ASSERT_TRUE(peer.manager().connect_ice_player(LOCAL, lobby_side[0].sdp.c_str()));

    lobby->sync_on_message(link_messages::connect_players(std::vector<Stream>{{20, *peer_sdp}}, 503));

    EXPECT_EQ(count_log("Attempting to establish ICE connection to 1 players", "INFO"), 1U);
    ASSERT_TRUE(iterate_until([&] { return !link_messages::status_reports(requests()).empty(); }));
    EXPECT_EQ(link_messages::status_reports(requests()), (std::vector<StatusReport>{{20, true, 503}}));
    EXPECT_EQ(count_log("ICE connection state changed to CONNECTED for player 20 on ICE id 503", "INFO"), 1U);
    EXPECT_TRUE(peer.wait_for_state(LOCAL, ICEConnectionState::CONNECTED, deadline));
}

struct ConnectCase {
    const char *name;
    std::function<PackedByteArray()> message;
    std::vector<StatusReport> replies;
    // The stream to player 20 stays open.
    bool stream_kept;
};

void PrintTo(const ConnectCase &row, std::ostream *out) {
    *out << row.name;
}

class ConnectPlayersTest : public LobbyLinksTest, public testing::WithParamInterface<ConnectCase> {};

// A description that cannot be applied closes that stream and is reported at once; the entries
// after it are not tried.
TEST_P(ConnectPlayersTest, RefusedDescriptionIsReportedAndItsStreamClosed) {
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 20, 503);

    lobby->sync_on_message(GetParam().message());

    EXPECT_EQ(link_messages::status_reports(requests(GetParam().replies.size())), GetParam().replies);
    EXPECT_EQ(requests().size(), GetParam().replies.size());
    EXPECT_EQ(traversal()->get_ice_request_id(20), GetParam().stream_kept ? 503 : NO_ICE_REQUEST_ID);
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, ConnectPlayersTest,
    testing::Values(
        ConnectCase{"EmptyList", [] { return link_messages::connect_players(std::vector<Stream>{}, 503); }, {}, true},
        ConnectCase{"AbsentList", [] { return link_messages::connect_players(std::nullopt, 503); }, {}, true},
        ConnectCase{
            "AbsentBody",
            [] { return link_messages::without_body(flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CONNECT_ICE_PLAYERS); },
            {},
            true},
        ConnectCase{"StreamWithoutDescription",
                    [] {
                        return link_messages::connect_players(std::vector<Stream>{{20, std::nullopt}}, 503);
                    },
                    {{20, false, 503}},
                    false},
        ConnectCase{"PlayerWithoutStream",
                    [] {
                        return link_messages::connect_players(std::vector<Stream>{{77, "v=0"}}, 503);
                    },
                    {{77, false, 503}},
                    true},
        ConnectCase{
            "FirstRefusalSkipsTheRest",
            [] {
                return link_messages::connect_players(std::vector<Stream>{{77, "v=0"}, {20, std::nullopt}}, 503);
            },
            {{77, false, 503}},
            true}),
    [](const auto &row) { return std::string(row.param.name); });

// An agent thread's report, posted to the lobby as the transport would.
void report_from_agent_thread(const std::function<void()> &report) {
    std::thread agent(report);
    agent.join();
}

struct StateCase {
    const char *name;
    std::int64_t player_id;
    std::int64_t ice_request_id;
    ICEConnectionState state;
    std::vector<StatusReport> sent;
    std::vector<std::string> log_lines;
};

void PrintTo(const StateCase &row, std::ostream *out) {
    *out << row.name;
}

class LinkStateTest : public LobbyLinksTest, public testing::WithParamInterface<StateCase> {};

// Only the current set-up's CONNECTED and FAILED reach the server; the lobby never closes the
// link itself.
TEST_P(LinkStateTest, ReportsConnectedAndFailedOfTheCurrentSetUp) {
    const StateCase &row = GetParam();
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 20, 503);

    report_from_agent_thread([&] { lobby->ice_candidate_state_changed(row.player_id, row.ice_request_id, row.state); });
    engine.iterations(1);

    EXPECT_EQ(link_messages::status_reports(requests(row.sent.size())), row.sent);
    for (const std::string &line : row.log_lines) {
        EXPECT_EQ(count_log(line), 1U) << line;
    }
    EXPECT_EQ(traversal()->get_ice_request_id(20), 503);
}

INSTANTIATE_TEST_SUITE_P(
    States, LinkStateTest,
    testing::Values(StateCase{"Connecting", 20, 503, ICEConnectionState::CONNECTING, {}, {}},
                    StateCase{"Connected",
                              20,
                              503,
                              ICEConnectionState::CONNECTED,
                              {{20, true, 503}},
                              {"ICE connection state changed to CONNECTED for player 20 on ICE id 503"}},
                    StateCase{"Failed",
                              20,
                              503,
                              ICEConnectionState::FAILED,
                              {{20, false, 503}},
                              {"ICE connection state changed to FAILED for player 20 on ICE id 503"}},
                    StateCase{"OlderSetUp",
                              20,
                              400,
                              ICEConnectionState::CONNECTED,
                              {},
                              {"ICE UID mismatch when ICE state changed. Expected: 503. Actual: 400",
                               "Ignoring ICE candidate state changed for player 20 with state: CONNECTED"}},
                    StateCase{"PlayerWithoutStream",
                              55,
                              503,
                              ICEConnectionState::FAILED,
                              {},
                              {"ICE UID mismatch when ICE state changed. Expected: -9223372036854775808. Actual: 503",
                               "Ignoring ICE candidate state changed for player 55 with state: FAILED"}}),
    [](const auto &row) { return std::string(row.param.name); });

struct GatheringCase {
    const char *name;
    std::int64_t ice_request_id;
    bool success;
    // The stream is closed before the report.
    bool closed_first;
    // Whether a report goes out; its SDP is the agent's when the gathering succeeded.
    std::optional<bool> sent_success;
    std::vector<std::string> log_lines;
};

void PrintTo(const GatheringCase &row, std::ostream *out) {
    *out << row.name;
}

class GatheringReportTest : public LobbyLinksTest, public testing::WithParamInterface<GatheringCase> {};

TEST_P(GatheringReportTest, OnlyTheCurrentSetUpsGatheringIsSent) {
    const GatheringCase &row = GetParam();
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 20, 503);
    const std::string agent_sdp = traversal()->get_ice_sdp_string(20).value_or("");
    if (row.closed_first) {
        traversal()->disconnect_player(20);
    }

    report_from_agent_thread([&] { lobby->ice_candidate_gathering_complete(20, row.ice_request_id, row.success); });
    engine.iterations(1);

    std::vector<SdpReport> expected;
    if (row.sent_success.has_value()) {
        expected.push_back({*row.sent_success, 20, *row.sent_success ? agent_sdp : std::string(), 503});
    }
    EXPECT_EQ(link_messages::sdp_reports(requests(expected.size())), expected);
    for (const std::string &line : row.log_lines) {
        EXPECT_EQ(count_log(line), 1U) << line;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reports, GatheringReportTest,
    testing::Values(
        GatheringCase{"Succeeded", 503, true, false, true, {}},
        GatheringCase{
            "Failed", 503, false, false, false, {"Failed to gather ICE candidates for player 20 on ICE id 503"}},
        GatheringCase{"OlderSetUp",
                      1,
                      true,
                      false,
                      std::nullopt,
                      {"ICE UID mismatch when gathering complete. Expected: 503. Actual: 1",
                       "Ignoring ICE candidate gathering complete for player 20 with success: true"}},
        GatheringCase{"ClosedStream",
                      503,
                      true,
                      true,
                      std::nullopt,
                      {"ICE UID mismatch when gathering complete. Expected: -9223372036854775808. "
                       "Actual: 503"}}),
    [](const auto &row) { return std::string(row.param.name); });

struct FailedJoinCase {
    const char *name;
    std::optional<Player> joining;
    std::optional<Player> cause;
    std::optional<std::string> room_key;
    // The red line; none when the message is ignored.
    std::optional<std::string> line;
};

void PrintTo(const FailedJoinCase &row, std::ostream *out) {
    *out << row.name;
}

class FailedJoinTest : public LobbyLinksTest, public testing::WithParamInterface<FailedJoinCase> {};

// A failed join is told in red, from the local player's side or another's, closes the stream to
// the joining player and ends its pending join; a missing cause is named empty, and only without
// the joining player's record is the message ignored.
TEST_P(FailedJoinTest, ToldInRedAndTheJoiningPlayersStreamClosed) {
    const FailedJoinCase &row = GetParam();
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 20, 503);
    const std::size_t lines_before = chat_texts(lobby).size();

    lobby->sync_on_message(link_messages::failed_join(row.joining, row.cause, row.room_key));

    const std::vector<std::string> lines = chat_texts(lobby);
    if (!row.line.has_value()) {
        EXPECT_EQ(lines.size(), lines_before);
        EXPECT_EQ(traversal()->get_ice_request_id(20), 503);
        EXPECT_TRUE(lobby->get_pending_ice_joins().contains(20));
    } else {
        ASSERT_EQ(lines.size(), lines_before + 1);
        EXPECT_EQ(lines.back(), *row.line);
        EXPECT_EQ(chat_lines(lobby)->get_item_custom_fg_color(static_cast<int>(lines_before)), GDColours::RED);
        const bool joiner_was_20 = row.joining->id == 20;
        EXPECT_EQ(traversal()->get_ice_request_id(20), joiner_was_20 ? NO_ICE_REQUEST_ID : 503);
        EXPECT_EQ(lobby->get_pending_ice_joins().contains(20), !joiner_was_20);
    }
    EXPECT_TRUE(requests().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Players, FailedJoinTest,
    testing::Values(FailedJoinCase{"OtherPlayer", Player{20, "Bob"}, Player{30, "Carol"}, "ROOM1",
                                   "Bob failed to join the room. Caused by: Carol"},
                    FailedJoinCase{"LocalPlayer", Player{10, "Me"}, Player{30, "Carol"}, "ROOM1",
                                   "You failed to join the room ROOM1. Caused by: Carol"},
                    FailedJoinCase{"NamesAndKeyAbsent", Player{10, std::nullopt}, Player{30, std::nullopt},
                                   std::nullopt, "You failed to join the room . Caused by: "},
                    FailedJoinCase{"CauseAbsent", Player{20, "Bob"}, std::nullopt, "ROOM1",
                                   "Bob failed to join the room. Caused by: "},
                    FailedJoinCase{"CauseAbsentForTheLocalPlayer", Player{10, "Me"}, std::nullopt, "ROOM1",
                                   "You failed to join the room ROOM1. Caused by: "},
                    FailedJoinCase{"JoiningPlayerAbsent", std::nullopt, Player{30, "Carol"}, "ROOM1", std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

// A joining player's record is needed to open its stream; a missing name is shown empty.
TEST_F(LobbyLinksTest, AboutToJoinNeedsThePlayersRecord) {
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    const std::size_t lines_before = chat_texts(lobby).size();

    lobby->sync_on_message(link_messages::about_to_join(std::nullopt, 501));
    lobby->sync_on_message(link_messages::without_body(flatsync::SYNC_MESSAGE_TYPE_RESPONSE_PLAYER_IS_ABOUT_TO_JOIN));
    EXPECT_EQ(chat_texts(lobby).size(), lines_before);
    EXPECT_TRUE(requests().empty());

    lobby->sync_on_message(link_messages::about_to_join(Player{20, std::nullopt}, 501));
    EXPECT_EQ(chat_texts(lobby).back(), " is attempting to join the room...");
    EXPECT_EQ(traversal()->get_ice_request_id(20), 501);
}

// The owner cannot start while a join is pending, even with every row ready; each join ends on
// its own.
TEST_F(LobbyLinksTest, PendingJoinsHoldTheStartUntilEachEnds) {
    LobbyScreen *lobby = boot_offline();
    ASSERT_NE(lobby, nullptr);
    players(lobby)->get_first_lobby_player()->set_is_ready(true);
    lobby->enable_start_button_if_applicable();
    ASSERT_FALSE(start_button(lobby)->is_disabled());

    lobby->sync_on_message(link_messages::about_to_join(Player{20, "Bob"}, 1));
    lobby->sync_on_message(link_messages::about_to_join(Player{21, "Dan"}, 2));
    lobby->sync_on_message(link_messages::about_to_join(Player{22, "Eve"}, 3));
    EXPECT_TRUE(start_button(lobby)->is_disabled());
    lobby->enable_start_button_if_applicable();
    EXPECT_TRUE(start_button(lobby)->is_disabled());

    lobby->sync_on_message(link_messages::failed_join(Player{20, "Bob"}, Player{0, "Me"}, "ROOM1"));
    EXPECT_TRUE(start_button(lobby)->is_disabled()) << "Dan's and Eve's joins are still pending";
    lobby->sync_on_message(link_messages::failed_join(Player{21, "Dan"}, Player{0, "Me"}, "ROOM1"));
    EXPECT_TRUE(start_button(lobby)->is_disabled()) << "Eve's join is still pending";
    // The server left out whom the join failed because of: the join ends all the same.
    lobby->sync_on_message(link_messages::failed_join(Player{22, "Eve"}, std::nullopt, "ROOM1"));
    EXPECT_FALSE(start_button(lobby)->is_disabled());
}

// Without a coordinator to hand them to, the lobby's ICE callbacks leave with the lobby: an agent
// that reports once the player has left for home reaches no freed lobby and sends nothing. The
// home screen, which would clear the callbacks itself, never arrives: its scene fails to load.
TEST_F(LobbyLinksTest, LeavingWithoutACoordinatorTakesItsIceCallbacksAlong) {
    godot::standin::ThreadedLoadControl::make_fail(screen_scenes::HOME);
    LobbyScreen *lobby = boot_online(LOCAL, {"GlobalGameSyncCoordinator"});
    ASSERT_NE(lobby, nullptr);
    ASSERT_EQ(engine.root()->get_node_or_null(NodePath(GameSyncCoordinator::NODE_PATH)), nullptr);
    auto *exit = lobby->get_node<Button>(
        NodePath((std::string(LobbyScreen::BOTTOM_BAR_NAME) + "/" + LobbyScreen::EXIT_BUTTON_NAME).c_str()));
    ASSERT_FALSE(exit->is_disabled());
    const ObjectID lobby_id(lobby->get_instance_id());

    godot::standin::testing::UserInput().click_on(exit);
    ASSERT_TRUE(iterate_until([&] { return ObjectDB::get_instance(lobby_id) == nullptr; }));
    ASSERT_NE(Object::cast_to<LoadingScreen>(current_scene()), nullptr);

    ICEOptions options;
    options.request_id = 700;
    options.player_id = 20;
    ASSERT_TRUE(traversal()->create_stream(options));
    ASSERT_TRUE(test_support::wait_until(
        [&] { return count_log("Juice Agent for player 20 has finished gathering candidates") == 1U; }, DEADLINE));
    // Destroying the agent waits for its thread, and with it for the callback it was running.
    traversal()->stop_ice_manager();
    engine.iterations(3);

    EXPECT_EQ(count_log("ICE candidate gathering complete for player 20"), 0U);
    EXPECT_TRUE(requests().empty());
}

struct OfflineCase {
    const char *name;
    std::function<void(LobbyScreen *, LoopbackSyncServer &)> go_offline;
};

void PrintTo(const OfflineCase &row, std::ostream *out) {
    *out << row.name;
}

class GoingOfflineTest : public LobbyLinksTest, public testing::WithParamInterface<OfflineCase> {};

// Losing the server mid-join: no join can end any more, so the lobby drops its pending joins, its
// links and the network voice, and the one-player game can start.
TEST_P(GoingOfflineTest, DropsPendingJoinsLinksAndNetworkVoice) {
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    open_member_stream(lobby, 20, 503);
    auto *voice = engine.root()->get_node<VoiceChat>(VoiceChat::NODE_PATH);
    voice->set_audio_process_mode(AudioProcessManager::NETWORK);

    GetParam().go_offline(lobby, server);
    ASSERT_TRUE(iterate_until([&] { return lobby->is_lobby_owner(); }));

    EXPECT_EQ(traversal()->get_ice_request_id(20), NO_ICE_REQUEST_ID);
    EXPECT_EQ(traversal()->get_stream_id(20), std::nullopt);
    EXPECT_EQ(voice->get_audio_process_mode(), AudioProcessManager::IDLE);
    players(lobby)->get_first_lobby_player()->set_is_ready(true);
    lobby->enable_start_button_if_applicable();
    EXPECT_FALSE(start_button(lobby)->is_disabled());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, GoingOfflineTest,
    testing::Values(OfflineCase{"ServerGone", [](LobbyScreen *, LoopbackSyncServer &server) { server.stop(); }},
                    OfflineCase{"ConnectionError",
                                [](LobbyScreen *lobby, LoopbackSyncServer &) { lobby->sync_on_error("read"); }}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
