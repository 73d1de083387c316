// Two game clients in two processes, each with the library in the stand-in engine and its own
// coordinator and traversal manager, linked over real ICE on loopback; the test plays the sync
// server and hands each side the other's description.
#include "two_peers_fixture.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using test_support::deadline_in;
using test_support::PeerProcess;
using TwoPeersTest = test_support::TwoPeersFixture;

constexpr int SCORES = 200;
// The ICE library's consent checks notice a vanished peer within about half a minute.
constexpr std::chrono::seconds DEPARTURE_LIMIT{120};

// What one peer received from its probe: the values per sender and kind, in arrival order.
std::map<std::pair<std::int64_t, std::string>, std::vector<std::int64_t>> received_by(const PeerProcess &peer) {
    std::map<std::pair<std::int64_t, std::string>, std::vector<std::int64_t>> received;
    for (const std::string &line : peer.lines()) {
        std::istringstream words(line);
        std::string word;
        std::int64_t sender = 0;
        std::string kind;
        std::int64_t value = 0;
        if (words >> word && word == "RECEIVED" && words >> sender >> kind >> value) {
            received[{sender, kind}].push_back(value);
        }
    }
    return received;
}

std::size_t count_lines(const PeerProcess &peer, const std::string &text) {
    const std::vector<std::string> lines = peer.lines();
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}

TEST_F(TwoPeersTest, GameEventsReachTheOtherSidesObserverInOrderAndADepartureIsReportedOnce) {
    ASSERT_NO_FATAL_FAILURE(link_up());
    alice->send("STREAM");
    bob->send("STREAM");
    alice->send("SEND " + std::to_string(SCORES));
    bob->send("SEND " + std::to_string(SCORES));

    const std::string last_score = " SCORE " + std::to_string(SCORES - 1);
    ASSERT_TRUE(alice->wait_for_prefix("RECEIVED " + std::to_string(BOB) + last_score, deadline_in(LINK_LIMIT)));
    ASSERT_TRUE(bob->wait_for_prefix("RECEIVED " + std::to_string(ALICE) + last_score, deadline_in(LINK_LIMIT)));
    // A few sync ticks' worth of states.
    ASSERT_TRUE(alice->wait_for_prefix("RECEIVED " + std::to_string(BOB) + " STATE 10", deadline_in(LINK_LIMIT)));
    ASSERT_TRUE(bob->wait_for_prefix("RECEIVED " + std::to_string(ALICE) + " STATE 10", deadline_in(LINK_LIMIT)));
    for (const auto &[peer, sender] : {std::pair{alice, BOB}, std::pair{bob, ALICE}}) {
        SCOPED_TRACE("received from " + std::to_string(sender));
        const auto received = received_by(*peer);
        std::vector<std::int64_t> expected_scores(SCORES);
        std::iota(expected_scores.begin(), expected_scores.end(), 0);
        EXPECT_EQ(received.at({sender, "SCORE"}), expected_scores) << "every score once, in the order sent";
        // The sender's state on every sync tick: counted up by one per tick, so always growing.
        const std::vector<std::int64_t> &states = received.at({sender, "STATE"});
        EXPECT_FALSE(states.empty());
        EXPECT_TRUE(std::is_sorted(states.begin(), states.end()));
        EXPECT_EQ(std::adjacent_find(states.begin(), states.end()), states.end()) << "no state twice";
        EXPECT_EQ(received.size(), 2U) << "nothing from anybody else";
    }

    // Bob's process dies without a word; Alice's link fails and she reports him gone, once.
    bob->kill();
    const std::string departure = "DISCONNECTED " + std::to_string(BOB);
    ASSERT_TRUE(alice->wait_for_prefix(departure, deadline_in(DEPARTURE_LIMIT)));
    // A while of frames for a second report to show up, were there one.
    alice->send("SEND 1");
    ASSERT_TRUE(alice->wait_for_prefix("SENT 1", deadline_in(LINK_LIMIT)));
    alice->send("QUIT");
    EXPECT_EQ(alice->wait_for_exit(deadline_in(LINK_LIMIT)), 0);
    EXPECT_EQ(count_lines(*alice, departure), 1U);
    EXPECT_EQ(alice->lines().back(), "BYE");
    const std::string alice_log = read_log("alice.log");
    EXPECT_NE(alice_log.find("Player 22 disconnected due to ICE connection failure. Removed from streams: true"),
              std::string::npos);
}

} // namespace
