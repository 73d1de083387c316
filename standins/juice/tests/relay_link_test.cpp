// Links that must go through a TURN relay: a coturn on loopback, started and stopped by each test.
#include "agent_probe.hpp"
#include "log_recorder.hpp"
#include "loopback_network.hpp"
#include "turn_server.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using juice_test::AgentProbe;
using juice_test::deadline_in;
using juice_test::link_timeout;
using juice_test::LogRecorder;
using juice_test::ProbeOptions;
using juice_test::TurnServer;

// True only when the list is non-empty and every line is a relay candidate, so an agent with no
// candidates at all does not pass.
bool all_relayed(const std::vector<std::string> &candidates) {
    for (const std::string &candidate : candidates) {
        if (candidate.find(" typ relay") == std::string::npos) {
            return false;
        }
    }
    return !candidates.empty();
}

class RelayLinkTest : public testing::Test {
protected:
    void SetUp() override {
        if (const std::string reason = juice_test::why_not_loopback_only(); !reason.empty()) {
            GTEST_SKIP() << "Needs a network namespace with only loopback: " << reason;
        }
        // Created after the skip check, so skipped tests start no TURN server; the fixture owns it
        // and releases it when the test ends.
        turn_ = std::make_unique<TurnServer>("correct-horse-battery");
    }

    // One TURN server plus force_relay, so the agent's candidates are expected to be relay
    // candidates only, as all_relayed() checks.
    ProbeOptions relay_only(const juice_turn_server_t &server) const {
        ProbeOptions options;
        options.turn_servers.push_back(server);
        options.force_relay = true;
        return options;
    }

    std::unique_ptr<TurnServer> turn_;
};

TEST_F(RelayLinkTest, AgentsWithTheRightPasswordLinkThroughTheRelay) {
    AgentProbe first(relay_only(turn_->record()));
    AgentProbe second(relay_only(turn_->record()));
    // On failure the TURN server's log is appended to the message.
    ASSERT_EQ(juice_test::link(first, second, deadline_in(link_timeout)), "") << turn_->log_text();
    EXPECT_TRUE(all_relayed(first.candidates()));
    EXPECT_TRUE(all_relayed(second.candidates()));

    // Datagrams go both ways, and each side must receive exactly the one sent by the other.
    ASSERT_EQ(first.send("through the relay"), JUICE_ERR_SUCCESS);
    ASSERT_EQ(second.send("and back"), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(second.wait_for_datagrams(1, deadline_in(link_timeout)));
    ASSERT_TRUE(first.wait_for_datagrams(1, deadline_in(link_timeout)));
    EXPECT_EQ(second.datagrams(), std::vector<std::string>{"through the relay"});
    EXPECT_EQ(first.datagrams(), std::vector<std::string>{"and back"});
}

TEST_F(RelayLinkTest, TurnServerGivenByHostNameIsResolved) {
    // The record names the server by host name instead of address; the link completing shows that
    // the name was resolved.
    AgentProbe first(relay_only(turn_->record("localhost")));
    AgentProbe second(relay_only(turn_->record("localhost")));
    ASSERT_EQ(juice_test::link(first, second, deadline_in(link_timeout)), "") << turn_->log_text();
    EXPECT_TRUE(all_relayed(first.candidates()));
}

// The relay refuses the allocation, so the agent has no candidate to offer: its peer refuses the
// empty description, and the agent itself fails its checks.
TEST_F(RelayLinkTest, WrongPasswordGetsNoRelayAndTheLinkFails) {
    const juice_turn_server_t wrong = turn_->record_with_password("wrong-password");
    AgentProbe refused(relay_only(wrong));
    AgentProbe accepted(relay_only(turn_->record()));
    ASSERT_EQ(refused.gather(), JUICE_ERR_SUCCESS);
    ASSERT_EQ(accepted.gather(), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(refused.wait_for_gathering_done(deadline_in(link_timeout)));
    ASSERT_TRUE(accepted.wait_for_gathering_done(deadline_in(link_timeout)));
    EXPECT_TRUE(refused.candidates().empty());
    EXPECT_TRUE(all_relayed(accepted.candidates()));

    // accepted must refuse refused's description, which lists no candidate, with a negative error,
    // while the other direction is still accepted below.
    EXPECT_LT(accepted.set_remote_description(refused.local_description()), 0);
    ASSERT_EQ(refused.set_remote_description(accepted.local_description()), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(refused.wait_for_state(JUICE_STATE_FAILED, deadline_in(link_timeout)));
    const std::vector<juice_state_t> states = refused.states();
    // The failure must not come after a completed link.
    EXPECT_EQ(std::count(states.begin(), states.end(), JUICE_STATE_COMPLETED), 0);
}

TEST_F(RelayLinkTest, UnresolvableTurnHostIsLoggedAndSkipped) {
    const LogRecorder log(JUICE_LOG_LEVEL_INFO);
    AgentProbe probe;
    const juice_turn_server_t unknown = turn_->record("no-such-relay.invalid");
    // The .invalid top-level domain is reserved and never resolves, so adding the server fails
    // with a negative error and the warning text below.
    EXPECT_LT(juice_add_turn_server(probe.agent(), &unknown), 0);
    EXPECT_TRUE(log.contains(JUICE_LOG_LEVEL_WARN, "TURN server host 'no-such-relay.invalid' cannot be resolved"));
    // The agent still gathers after the rejected server.
    ASSERT_EQ(probe.gather(), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(probe.wait_for_gathering_done(deadline_in(link_timeout)));
}

TEST_F(RelayLinkTest, StunServerGivenByHostNameLetsGatheringFinish) {
    const LogRecorder log(JUICE_LOG_LEVEL_INFO);
    ProbeOptions with_stun;
    with_stun.stun_server_host = "localhost";
    // A TURN server also answers STUN requests, so the relay's port serves as the STUN server
    // here.
    with_stun.stun_server_port = turn_->port();
    AgentProbe first(with_stun);
    AgentProbe second(with_stun);
    ASSERT_EQ(juice_test::link(first, second, deadline_in(link_timeout)), "");
    // The name must resolve: no resolution warning may be logged.
    EXPECT_FALSE(log.contains(JUICE_LOG_LEVEL_WARN, "cannot be resolved"));
}

TEST_F(RelayLinkTest, UnresolvableStunHostIsLoggedAndTheAgentGathersWithoutIt) {
    const LogRecorder log(JUICE_LOG_LEVEL_INFO);
    ProbeOptions with_stun;
    with_stun.stun_server_host = "no-such-stun.invalid";
    AgentProbe first(with_stun);
    // The warning is checked right after construction, so it is logged while the agent is created.
    EXPECT_TRUE(log.contains(JUICE_LOG_LEVEL_WARN, "STUN server host 'no-such-stun.invalid' cannot be resolved"));
    AgentProbe second;
    // second uses default options; the link must still complete with first having gathered without
    // STUN.
    ASSERT_EQ(juice_test::link(first, second, deadline_in(link_timeout)), "");
}

} // namespace
