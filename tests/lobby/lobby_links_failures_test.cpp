// The lobby's link set-up over the scripted fake of the juice functions: the stream options the
// lobby builds from the property file, and the failures a real agent does not produce on demand
// (a stream that cannot be created, a gathering without a description).
#include "support/lobby_links_fixture.hpp"

#include "debug_config/debug_config.h"
#include "fake_juice.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using link_messages::Player;
using link_messages::SdpReport;
using lobby_test::LobbyLinksTest;

constexpr std::int64_t NO_ICE_REQUEST_ID = std::numeric_limits<std::int64_t>::min();
constexpr const char *TURN_PASSWORD = "a password of the tests' own that is never logged!";

// The process's property file names ICE servers of its own. Set before anything reads the file.
const struct TestIceServers {
    TestIceServers()
        : path(std::filesystem::temp_directory_path() /
               ("quillmoor-lobby-link-failures-" + std::to_string(::getpid()) + ".info")) {
        std::ofstream(path) << "game\n{\n    ice\n    {\n        stun_host stun.example.test\n"
                               "        turn_host turn.example.test\n        turn_password \""
                            << TURN_PASSWORD << "\"\n    }\n}\n";
        setenv(GameDebugConfig::PROPERTY_FILE_VARIABLE, path.c_str(), 1);
    }
    ~TestIceServers() { std::filesystem::remove(path); }
    TestIceServers(const TestIceServers &) = delete;
    TestIceServers &operator=(const TestIceServers &) = delete;

    std::filesystem::path path;
} test_ice_servers;

class LobbyLinkFailuresTest : public LobbyLinksTest {
protected:
    void SetUp() override {
        fake_juice::reset();
        LobbyLinksTest::SetUp();
    }
};

// Every stream gets the configured STUN server and the one TURN relay, the fixed user name and
// port, and the password; nothing logs the password.
TEST_F(LobbyLinkFailuresTest, StreamsUseTheConfiguredIceServers) {
    LobbyScreen *lobby = boot_online(LOCAL);
    ASSERT_NE(lobby, nullptr);

    ASSERT_TRUE(lobby->create_nat_stream(20, 501));
    ASSERT_TRUE(lobby->create_nat_stream(5, 502));

    const std::vector<fake_juice::AgentRecord> agents = fake_juice::agents();
    ASSERT_EQ(agents.size(), 2U);
    for (const fake_juice::AgentRecord &agent : agents) {
        EXPECT_EQ(agent.stun_server_host, "stun.example.test");
        EXPECT_EQ(agent.config.stun_server_port, 3478);
        ASSERT_EQ(agent.turn_servers.size(), 1U);
        EXPECT_EQ(agent.turn_servers[0].host, "turn.example.test");
        EXPECT_EQ(agent.turn_servers[0].port, 3478);
        EXPECT_EQ(agent.turn_servers[0].username, "quillmoor");
        EXPECT_EQ(agent.turn_servers[0].password, TURN_PASSWORD);
        EXPECT_TRUE(agent.gathering_started);
    }
    EXPECT_EQ(count_log("Creating NAT stream for player 20", "INFO"), 1U);
    EXPECT_EQ(count_log(TURN_PASSWORD), 0U);
}

// A member that cannot open the stream closes it and reports the failure at once; the join does
// not count as pending.
TEST_F(LobbyLinkFailuresTest, MemberThatCannotOpenTheStreamReportsItAtOnce) {
    LobbyScreen *lobby = boot_offline();
    ASSERT_NE(lobby, nullptr);
    players(lobby)->get_first_lobby_player()->set_is_ready(true);
    lobby->enable_start_button_if_applicable();
    fake_juice::set_script({.create_fails = true});

    lobby->sync_on_message(link_messages::about_to_join(Player{20, "Bob"}, 501));

    EXPECT_EQ(count_log("Failed to create NAT stream for player 20", "WARNING"), 1U);
    EXPECT_EQ(traversal()->get_ice_request_id(20), NO_ICE_REQUEST_ID);
    EXPECT_FALSE(start_button(lobby)->is_disabled()) << "no pending join";
}

TEST_F(LobbyLinkFailuresTest, MemberFailureIsSentToTheServer) {
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    fake_juice::set_script({.create_fails = true});

    lobby->sync_on_message(link_messages::about_to_join(Player{20, "Bob"}, 501));

    EXPECT_EQ(link_messages::sdp_reports(requests(1)), (std::vector<SdpReport>{{false, 20, "", 501}}));
    EXPECT_EQ(traversal()->get_ice_request_id(20), NO_ICE_REQUEST_ID);
}

// The joining player's first stream that cannot be opened ends the set-up: every stream stopped,
// one failure sent, later members not tried.
TEST_F(LobbyLinkFailuresTest, JoiningPlayerStopsAtTheFirstStreamThatCannotBeOpened) {
    LobbyScreen *lobby = boot_online(40);
    ASSERT_NE(lobby, nullptr);
    fake_juice::set_script({.gather_result = JUICE_ERR_FAILED});

    lobby->sync_on_message(link_messages::create_streams(std::vector<std::int64_t>{10, 20, 30}, 502));

    EXPECT_EQ(link_messages::sdp_reports(requests(1)), (std::vector<SdpReport>{{false, 10, "", 502}}));
    EXPECT_EQ(requests().size(), 1U);
    const std::vector<fake_juice::AgentRecord> agents = fake_juice::agents();
    ASSERT_EQ(agents.size(), 1U) << "20 and 30 are never tried";
    EXPECT_TRUE(agents[0].destroyed);
    EXPECT_EQ(traversal()->get_ice_request_id(10), NO_ICE_REQUEST_ID);
    EXPECT_EQ(count_log("Failed to create NAT stream for player 10", "WARNING"), 1U);
}

// A gathering reported as successful while the agent has no description yet is sent as a
// failure.
TEST_F(LobbyLinkFailuresTest, SuccessfulGatheringWithoutADescriptionIsSentAsAFailure) {
    LobbyScreen *lobby = boot_online();
    ASSERT_NE(lobby, nullptr);
    lobby->sync_on_message(link_messages::about_to_join(Player{20, "Bob"}, 501));
    ASSERT_EQ(fake_juice::agents().size(), 1U);
    ASSERT_EQ(traversal()->get_ice_sdp_string(20), std::nullopt);

    std::thread agent_thread([lobby] { lobby->ice_candidate_gathering_complete(20, 501, true); });
    agent_thread.join();

    EXPECT_EQ(link_messages::sdp_reports(requests(1)), (std::vector<SdpReport>{{false, 20, "", 501}}));
    EXPECT_EQ(count_log("Failed to get ICE SDP string for player 20 as it's empty on ICE id 501", "ERROR"), 1U);
    EXPECT_EQ(count_log("Failed to gather ICE candidates for player 20 on ICE id 501", "WARNING"), 1U);
}

} // namespace
