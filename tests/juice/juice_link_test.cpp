// Real agents over libnice on loopback, driven through JuiceManager: host links, links through a
// coturn relay, datagrams both ways, the reported states and what reaches the log.
#include "link_peer.hpp"
#include "loopback_network.hpp"
#include "turn_server.hpp"

#include "multiplayer/juice/juice_manager.h"
#include "multiplayer/juice/sdp_log_mask.h"
#include "util/log_rate_limiter.h"

#include <godot_standin_harness/log_capture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using juice_link::CandidateFilter;
using juice_link::LinkPeer;
using juice_test::deadline_in;
using juice_test::link_timeout;

constexpr std::int64_t ALICE = 11;
constexpr std::int64_t BOB = 22;
// Every datagram and state report on the link must carry this stream id.
constexpr std::int64_t REQUEST_ID = 7001;

std::vector<std::string> sample_datagrams() {
    std::string large(1200, '\0');
    for (std::size_t index = 0; index < large.size(); ++index) {
        large[index] = static_cast<char>(index % 251);
    }
    // The first sample is one byte. The second is 11 bytes with a zero inside, kept whole by the
    // explicit length. The third is 1200 bytes of the values 0 to 250 repeating, so a truncated or
    // shifted copy differs from it.
    return {"x", std::string("zero\0inside", 11), large};
}

// Sorts so the comparison does not depend on arrival order.
std::vector<std::string> sorted_bytes(const std::vector<juice_link::Datagram> &datagrams) {
    std::vector<std::string> bytes;
    for (const juice_link::Datagram &datagram : datagrams) {
        bytes.push_back(datagram.bytes);
    }
    std::sort(bytes.begin(), bytes.end());
    return bytes;
}

std::vector<std::string> sorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    return values;
}

// The value of the description's "a=ice-pwd" line.
std::string ice_password_of(const std::string &sdp) {
    constexpr std::string_view attribute = "a=ice-pwd:";
    const std::size_t start = sdp.find(attribute);
    if (start == std::string::npos) {
        return {};
    }
    const std::size_t value = start + attribute.size();
    // The value runs up to the next CR or LF. If neither follows, find_first_of gives npos and
    // substr takes the rest of the text. With no attribute at all the result is empty.
    return sdp.substr(value, sdp.find_first_of("\r\n", value) - value);
}

class LoopbackTest : public testing::Test {
protected:
    void SetUp() override {
        // The helper returns an empty reason when the namespace has only loopback.
        if (const std::string reason = juice_test::why_not_loopback_only(); !reason.empty()) {
            GTEST_SKIP() << "Needs a network namespace with only loopback: " << reason;
        }
        // The library's own lines reach the program's log, as once the node is in the tree.
        alice->manager().static_init();
        // Clears the limiter's state before each test, so that what one test logged does not
        // change the counts of the next.
        LogRateLimiter::forget_all();
    }

    bool logged(std::string_view text, std::string_view level = {}) const { return log.count(text, level) > 0; }

    void expect_no_log_line_contains(const std::string &secret) const {
        // An empty secret would match every message, because find of an empty string returns 0, so
        // the check insists on a real value.
        ASSERT_FALSE(secret.empty());
        for (const std::string &message : log.messages()) {
            EXPECT_EQ(message.find(secret), std::string::npos) << message;
        }
    }

    // Each side sends every sample once; each must receive the other's, from the right player
    // and stream.
    void expect_datagrams_both_ways() {
        std::vector<std::string> datagrams = sample_datagrams();
        for (std::string &datagram : datagrams) {
            // Both sides send everything before either waits, so datagrams cross in flight.
            EXPECT_TRUE(alice->manager().broadcast(juice_link::as_message(datagram)));
            EXPECT_TRUE(bob->manager().broadcast(juice_link::as_message(datagram)));
        }
        ASSERT_TRUE(alice->wait_for_datagrams(datagrams.size(), deadline_in(link_timeout)));
        ASSERT_TRUE(bob->wait_for_datagrams(datagrams.size(), deadline_in(link_timeout)));
        // Loopback keeps the order in practice, but UDP does not promise it.
        EXPECT_EQ(sorted_bytes(alice->datagrams()), sorted(datagrams));
        EXPECT_EQ(sorted_bytes(bob->datagrams()), sorted(datagrams));
        // Each received datagram must name its sender and the shared stream.
        for (const juice_link::Datagram &datagram : alice->datagrams()) {
            EXPECT_EQ(datagram.player_id, BOB);
            EXPECT_EQ(datagram.ice_request_id, REQUEST_ID);
        }
        for (const juice_link::Datagram &datagram : bob->datagrams()) {
            EXPECT_EQ(datagram.player_id, ALICE);
            EXPECT_EQ(datagram.ice_request_id, REQUEST_ID);
        }
    }

    // Declared before the peers, so it is built before them and destroyed after them and still
    // captures what they log while closing.
    godot::standin::testing::LogCapture log;
    std::unique_ptr<LinkPeer> alice = std::make_unique<LinkPeer>(ALICE);
    std::unique_ptr<LinkPeer> bob = std::make_unique<LinkPeer>(BOB);
};

TEST_F(LoopbackTest, HostLinkConnectsAndCarriesDatagramsBothWays) {
    // connect returns an empty string on success, or the reason for the failure, which ASSERT_EQ
    // then shows.
    ASSERT_EQ(juice_link::connect(*alice, *bob, REQUEST_ID, {}, CandidateFilter::ALL, deadline_in(link_timeout)), "");
    expect_datagrams_both_ways();
}

// libjuice's connected comes before ICE has completed: only completed counts as CONNECTED.
TEST_F(LoopbackTest, StatesAreReportedAsTheGameSeesThem) {
    ASSERT_EQ(juice_link::connect(*alice, *bob, REQUEST_ID, {}, CandidateFilter::ALL, deadline_in(link_timeout)), "");
    for (const auto &[peer, remote] : {std::pair{alice.get(), BOB}, std::pair{bob.get(), ALICE}}) {
        SCOPED_TRACE(remote);
        const std::vector<juice_link::StateReport> states = peer->states_of(remote);
        // Expects at least one CONNECTING report before the final CONNECTED.
        ASSERT_GE(states.size(), 2U);
        EXPECT_EQ(states.back().state, ICEConnectionState::CONNECTED);
        // Every report before the last, including the one for the library's connected state, must
        // be CONNECTING.
        for (std::size_t index = 0; index + 1 < states.size(); ++index) {
            EXPECT_EQ(states[index].state, ICEConnectionState::CONNECTING);
        }
        for (const juice_link::StateReport &state : states) {
            EXPECT_EQ(state.ice_request_id, REQUEST_ID);
        }
        const std::string agent = "Juice Agent for player " + std::to_string(remote) + " changed state to ";
        EXPECT_TRUE(logged(agent + "gathering (CONNECTING)", "INFO"));
        EXPECT_TRUE(logged(agent + "connected (CONNECTING)", "INFO"));
        // Exactly one completed line, so CONNECTED is reported once per side.
        EXPECT_EQ(log.count(agent + "completed (CONNECTED)", "INFO"), 1U);
    }
}

// The descriptions go to the log with their ICE password masked; the stream keeps the real one.
TEST_F(LoopbackTest, LoggedDescriptionsHideTheIcePassword) {
    ASSERT_EQ(juice_link::connect(*alice, *bob, REQUEST_ID, {}, CandidateFilter::ALL, deadline_in(link_timeout)), "");
    const std::optional<std::string> alice_sdp = alice->manager().get_ice_sdp_string(BOB);
    const std::optional<std::string> bob_sdp = bob->manager().get_ice_sdp_string(ALICE);
    ASSERT_TRUE(alice_sdp && bob_sdp);
    const std::string masked = "a=ice-pwd:" + std::string(SdpLogMask::MASKED_VALUE);
    EXPECT_TRUE(logged("has finished gathering candidates. SDP: ", "INFO"));
    EXPECT_TRUE(logged("Remote SDP set for player " + std::to_string(BOB) + ". SDP: ", "INFO"));
    // Each side logs its own local description and the remote one it sets, which makes four masked
    // passwords in all.
    EXPECT_EQ(log.count(masked), 4U) << "two local and two remote descriptions";
    expect_no_log_line_contains(ice_password_of(*alice_sdp));
    expect_no_log_line_contains(ice_password_of(*bob_sdp));
}

TEST_F(LoopbackTest, PeerThatVanishesIsReportedFailed) {
    ASSERT_EQ(juice_link::connect(*alice, *bob, REQUEST_ID, {}, CandidateFilter::ALL, deadline_in(link_timeout)), "");
    // Stopping Bob's manager closes all his sessions, and the warnings are checked right away.
    bob->manager().stop();
    EXPECT_TRUE(logged("Closing Juice session...", "WARNING"));
    EXPECT_TRUE(logged("Destroying communication to player " + std::to_string(ALICE), "WARNING"));
    EXPECT_TRUE(logged("All Juice sessions closed", "WARNING"));

    // Alice notices that Bob is gone only later, and her report keeps the stream's request id.
    ASSERT_TRUE(alice->wait_for_state(BOB, ICEConnectionState::FAILED, deadline_in(link_timeout)));
    EXPECT_EQ(alice->states_of(BOB).back().ice_request_id, REQUEST_ID);
    // The transport leaves a failed link open: its listener decides.
    EXPECT_EQ(alice->manager().get_stream_id(BOB), REQUEST_ID);
    // The first call closes the stream; the second finds nothing left to close.
    EXPECT_TRUE(alice->manager().disconnect_player(BOB));
    EXPECT_FALSE(alice->manager().disconnect_player(BOB));
}

// One agent's failed send does not keep the others from theirs.
TEST_F(LoopbackTest, BroadcastWithOneAgentNotYetConnectedStillReachesTheOthers) {
    constexpr std::int64_t CAROL = 33;
    ASSERT_EQ(juice_link::connect(*alice, *bob, REQUEST_ID, {}, CandidateFilter::ALL, deadline_in(link_timeout)), "");
    // Carol's stream gathers but never gets a remote description, so its agent cannot send.
    ASSERT_TRUE(alice->manager().create_stream(juice_link::stream_options(REQUEST_ID + 1, CAROL)));
    ASSERT_TRUE(alice->wait_for_gathering(CAROL, deadline_in(link_timeout)));

    std::string datagram = "to everyone";
    EXPECT_FALSE(alice->manager().broadcast(juice_link::as_message(datagram)));
    EXPECT_EQ(
        log.count("Failed to send message of length 11 to player " + std::to_string(CAROL) + ". Error: ", "ERROR"), 1U);
    EXPECT_EQ(log.count("Failed to send message of length 11 to player " + std::to_string(BOB)), 0U);
    EXPECT_EQ(log.count("Failed to broadcast a message of length 11 to at least one person", "ERROR"), 1U);
    // Bob still receives the datagram despite the failure toward Carol.
    ASSERT_TRUE(bob->wait_for_datagrams(1, deadline_in(link_timeout)));
    EXPECT_EQ(bob->datagrams().front().bytes, datagram);
}

// What the relay of the sync server might hand over and a real agent refuses.
struct RefusedDescription {
    const char *name;
    // Builds the refused text from Alice's own description.
    std::string (*make)(const std::string &own_sdp);
};

// Lets gtest print a parameter by its name rather than as raw bytes.
void PrintTo(const RefusedDescription &description, std::ostream *out) {
    *out << description.name;
}

class RefusedDescriptionTest : public LoopbackTest, public testing::WithParamInterface<RefusedDescription> {};

TEST_P(RefusedDescriptionTest, IsLoggedAndRefusedAndTheStreamStaysOpen) {
    // Only Alice's side is needed, since the refusal happens when she sets the description.
    ASSERT_TRUE(alice->manager().create_stream(juice_link::stream_options(REQUEST_ID, BOB)));
    ASSERT_TRUE(alice->wait_for_gathering(BOB, deadline_in(link_timeout)));
    const std::optional<std::string> own_sdp = alice->manager().get_ice_sdp_string(BOB);
    ASSERT_TRUE(own_sdp);
    const std::string refused = GetParam().make(*own_sdp);

    EXPECT_FALSE(alice->manager().connect_ice_player(BOB, refused.c_str()));
    // The error line carries the masked form of the refused text and JUICE_ERR_INVALID.
    EXPECT_TRUE(logged("Failed to set remote SDP for player " + std::to_string(BOB) + " (using SDP '" +
                           SdpLogMask::mask(refused) + "'). Error: " + std::to_string(JUICE_ERR_INVALID),
                       "ERROR"));
    EXPECT_FALSE(logged("Remote SDP set for player"));
    // The library's own account of the refusal reaches the program's log too.
    EXPECT_TRUE(logged("Remote description refused", "WARNING"));
    // A refused description leaves the stream open under its id.
    EXPECT_EQ(alice->manager().get_stream_id(BOB), REQUEST_ID);
}

INSTANTIATE_TEST_SUITE_P(
    RealAgent, RefusedDescriptionTest,
    testing::Values(RefusedDescription{"empty", [](const std::string &) { return std::string(); }},
                    RefusedDescription{"garbage",
                                       [](const std::string &) { return std::string("not {a} description"); }},
                    RefusedDescription{"without_candidates",
                                       [](const std::string &own) {
                                           std::string kept;
                                           std::istringstream lines(own);
                                           for (std::string line; std::getline(lines, line);) {
                                               // Drops every candidate line and keeps the rest,
                                               // joined with "\n"; a CR before each LF stays on its
                                               // line.
                                               if (!line.starts_with("a=candidate:")) {
                                                   kept += line + "\n";
                                               }
                                           }
                                           return kept;
                                       }}),
    [](const testing::TestParamInfo<RefusedDescription> &param_info) { return std::string(param_info.param.name); });

// Relayed links: the sync server's relay of the descriptions drops the host candidates, so that
// no datagram goes straight from one agent to the other.
class RelayTest : public LoopbackTest {
protected:
    static constexpr const char *PASSWORD = "relay-password-for-the-quillmoor-tests-0123456789ab";

    void SetUp() override {
        LoopbackTest::SetUp();
        // GTEST_SKIP in the base SetUp returns only from that function, so this check keeps a
        // skipped test from starting a relay.
        if (IsSkipped()) {
            return;
        }
        // Each test gets a relay of its own, with the right password.
        turn = std::make_unique<juice_test::TurnServer>(PASSWORD);
    }

    // The agents release their allocations while the relay still runs (when it still does).
    void TearDown() override {
        // Derived members are destroyed before base members, so without this the relay would stop
        // before the peers closed their allocations.
        alice.reset();
        bob.reset();
    }

    std::vector<ICEOptions::TurnServer> relay(const std::string &password) const {
        // One relay entry on loopback with the given password; the tests pass a wrong one to make
        // the relay refuse.
        return {ICEOptions::TurnServer{"127.0.0.1", turn->port(), juice_test::TurnServer::username, password}};
    }

    std::unique_ptr<juice_test::TurnServer> turn;
};

TEST_F(RelayTest, RightPasswordConnectsThroughTheRelay) {
    ASSERT_EQ(juice_link::connect(*alice, *bob, REQUEST_ID, relay(PASSWORD), CandidateFilter::RELAYED_ONLY,
                                  deadline_in(link_timeout)),
              "")
        << turn->log_text();
    for (const auto &[peer, remote] : {std::pair{alice.get(), BOB}, std::pair{bob.get(), ALICE}}) {
        const std::optional<std::string> sdp = peer->manager().get_ice_sdp_string(remote);
        ASSERT_TRUE(sdp);
        // Even with host candidates stripped, each description must still offer a relayed one.
        EXPECT_NE(juice_link::without_host_candidates(*sdp).find(" typ relay"), std::string::npos) << *sdp;
    }
    expect_datagrams_both_ways();
    expect_no_log_line_contains(PASSWORD);

    // Every path runs through the relay: without it the link fails.
    turn.reset();
    ASSERT_TRUE(alice->wait_for_state(BOB, ICEConnectionState::FAILED, deadline_in(link_timeout)));
    ASSERT_TRUE(bob->wait_for_state(ALICE, ICEConnectionState::FAILED, deadline_in(link_timeout)));
}

// The relay refuses the allocation: that side has no relayed candidate, its peer refuses the
// description it is left with, and the side itself never gets through.
TEST_F(RelayTest, WrongPasswordLeavesTheLinkFailed) {
    const std::string wrong_password = "not-the-relay-password";
    ASSERT_TRUE(alice->manager().create_stream(juice_link::stream_options(REQUEST_ID, BOB, relay(PASSWORD))));
    // Only Bob uses the wrong password, so only his allocation is refused.
    ASSERT_TRUE(bob->manager().create_stream(juice_link::stream_options(REQUEST_ID, ALICE, relay(wrong_password))));
    ASSERT_TRUE(alice->wait_for_gathering(BOB, deadline_in(link_timeout)));
    ASSERT_TRUE(bob->wait_for_gathering(ALICE, deadline_in(link_timeout)));
    const std::optional<std::string> alice_sdp = alice->manager().get_ice_sdp_string(BOB);
    const std::optional<std::string> bob_sdp = bob->manager().get_ice_sdp_string(ALICE);
    ASSERT_TRUE(alice_sdp && bob_sdp);
    EXPECT_EQ(bob_sdp->find(" typ relay"), std::string::npos) << *bob_sdp;

    // Stripping Bob's host candidates leaves him none, so Alice refuses the description.
    EXPECT_FALSE(alice->manager().connect_ice_player(BOB, juice_link::without_host_candidates(*bob_sdp).c_str()));
    // Bob accepts Alice's relayed description, but his checks cannot succeed without a relayed
    // candidate of his own.
    ASSERT_TRUE(bob->manager().connect_ice_player(ALICE, juice_link::without_host_candidates(*alice_sdp).c_str()));
    ASSERT_TRUE(bob->wait_for_state(ALICE, ICEConnectionState::FAILED, deadline_in(link_timeout)));
    // No report on either side may ever have been CONNECTED.
    for (const auto &[peer, remote] : {std::pair{alice.get(), BOB}, std::pair{bob.get(), ALICE}}) {
        for (const juice_link::StateReport &state : peer->states_of(remote)) {
            EXPECT_NE(state.state, ICEConnectionState::CONNECTED);
        }
    }
    expect_no_log_line_contains(PASSWORD);
    expect_no_log_line_contains(wrong_password);
}

} // namespace
