// Two real agents linking over host candidates on loopback.
#include "agent_probe.hpp"
#include "loopback_network.hpp"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using juice_test::AgentProbe;
using juice_test::deadline_in;
using juice_test::link_timeout;
using juice_test::ProbeOptions;

// The exact state sequence each agent reports on a clean link; comparing whole vectors means a
// missing, repeated or extra state fails the test.
const std::vector<juice_state_t> full_link_states{JUICE_STATE_GATHERING, JUICE_STATE_CONNECTING, JUICE_STATE_CONNECTED,
                                                  JUICE_STATE_COMPLETED};

// Covers a one-byte payload, a payload with an embedded NUL (the length 11 keeps the bytes after
// it, where the pointer-only constructor would stop at "zero"), a 1200-byte payload and a last
// marker.
std::vector<std::string> sample_datagrams() {
    std::string large(1200, '\0');
    for (std::size_t index = 0; index < large.size(); ++index) {
        large[index] = static_cast<char>(index % 251);
    }
    return {"x", std::string("zero\0inside", 11), large, "last"};
}

// Takes its argument by value and sorts the copy, keeping duplicates, so two lists compare equal
// whenever they hold the same datagrams in any order.
std::vector<std::string> sorted(std::vector<std::string> values) {
    std::sort(values.begin(), values.end());
    return values;
}

class LoopbackLinkTest : public testing::Test {
protected:
    void SetUp() override {
        // why_not_loopback_only() returns an empty string when the test can run and the reason
        // otherwise; skipping from SetUp() also skips the test body.
        if (const std::string reason = juice_test::why_not_loopback_only(); !reason.empty()) {
            GTEST_SKIP() << "Needs a network namespace with only loopback: " << reason;
        }
    }
};

TEST_F(LoopbackLinkTest, TwoAgentsCompleteALinkAndExchangeDatagramsBothWays) {
    AgentProbe first;
    AgentProbe second;
    // link() returns an empty string on success or a failure message, which ASSERT_EQ prints when
    // the link does not come up.
    ASSERT_EQ(juice_test::link(first, second, deadline_in(link_timeout)), "");
    EXPECT_EQ(first.states(), full_link_states);
    EXPECT_EQ(second.states(), full_link_states);

    const std::vector<std::string> datagrams = sample_datagrams();
    for (const std::string &datagram : datagrams) {
        EXPECT_EQ(first.send(datagram), JUICE_ERR_SUCCESS);
        EXPECT_EQ(second.send(datagram), JUICE_ERR_SUCCESS);
    }
    // The wait only needs at least that many datagrams; an extra one still fails the sorted
    // comparison afterwards.
    ASSERT_TRUE(first.wait_for_datagrams(datagrams.size(), deadline_in(link_timeout)));
    ASSERT_TRUE(second.wait_for_datagrams(datagrams.size(), deadline_in(link_timeout)));
    // Loopback keeps order in practice, but UDP does not promise it.
    EXPECT_EQ(sorted(first.datagrams()), sorted(datagrams));
    EXPECT_EQ(sorted(second.datagrams()), sorted(datagrams));
}

TEST_F(LoopbackLinkTest, CandidatesAreLoopbackHostLinesOfTheLocalDescription) {
    AgentProbe first;
    AgentProbe second;
    // Only gathering and the swap of descriptions are needed here; the test does not wait for the
    // link to connect.
    ASSERT_EQ(juice_test::exchange_descriptions(first, second, deadline_in(link_timeout)), "");
    EXPECT_EQ(first.local_description_result(), JUICE_ERR_SUCCESS);
    const std::string description = first.local_description();
    const std::vector<std::string> candidates = first.candidates();
    ASSERT_FALSE(candidates.empty());
    for (const std::string &candidate : candidates) {
        // rfind with start position 0 can only match at the start, so this is a prefix check.
        EXPECT_EQ(candidate.rfind("a=candidate:", 0), 0U) << candidate;
        EXPECT_NE(candidate.find(" typ host"), std::string::npos) << candidate;
        // Each candidate reported through the callback must appear verbatim in the description the
        // agent produced.
        EXPECT_NE(description.find(candidate), std::string::npos) << candidate << " not in\n" << description;
    }
    EXPECT_NE(description.find("127.0.0.1"), std::string::npos) << description;
}

// The caller holds the link mutex around juice_set_remote_description() and juice_send(), inside
// which libnice changes state synchronously; the callbacks take the same mutex.
TEST_F(LoopbackLinkTest, CallbacksRunOnEachAgentsOwnThreadOutsideTheCallersLock) {
    AgentProbe first;
    AgentProbe second;
    ASSERT_EQ(juice_test::link(first, second, deadline_in(link_timeout)), "");
    ASSERT_EQ(first.send("ping"), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(second.wait_for_datagrams(1, deadline_in(link_timeout)));

    for (const AgentProbe *probe : {&first, &second}) {
        // callbacks_inside_caller() counts callbacks that ran on the thread inside a probe call,
        // and link_mutex_timeouts() those that could not take the link mutex in time; both must
        // stay zero.
        EXPECT_EQ(probe->callbacks_inside_caller(), 0U);
        EXPECT_EQ(probe->link_mutex_timeouts(), 0U);
        // All of one agent's callbacks must share a single thread, and it must not be the test's
        // own thread.
        ASSERT_EQ(probe->callback_threads().size(), 1U);
        EXPECT_NE(*probe->callback_threads().begin(), std::this_thread::get_id());
    }
    EXPECT_NE(*first.callback_threads().begin(), *second.callback_threads().begin());
}

TEST_F(LoopbackLinkTest, AgentSendsFromItsOwnReceiveCallback) {
    AgentProbe first;
    ProbeOptions echoing;
    echoing.echo_datagrams = true;
    // The echoing agent calls juice_send() from inside its own on_recv, while that callback
    // already holds its link mutex through CallbackScope.
    AgentProbe second(echoing);
    ASSERT_EQ(juice_test::link(first, second, deadline_in(link_timeout)), "");
    ASSERT_EQ(first.send("echo me"), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(first.wait_for_datagrams(1, deadline_in(link_timeout)));
    // first gets back exactly its one datagram, so the nested send neither failed nor stalled.
    EXPECT_EQ(first.datagrams(), std::vector<std::string>{"echo me"});
}

TEST_F(LoopbackLinkTest, PeerThatVanishesIsReportedFailed) {
    AgentProbe first;
    AgentProbe second;
    ASSERT_EQ(juice_test::link(first, second, deadline_in(link_timeout)), "");
    second.destroy();
    ASSERT_TRUE(first.wait_for_state(JUICE_STATE_FAILED, deadline_in(link_timeout)));
    EXPECT_EQ(first.states().back(), JUICE_STATE_FAILED);
}

TEST_F(LoopbackLinkTest, UnreachableCandidatesEndInFailed) {
    AgentProbe first;
    std::string gone_description;
    {
        // gone gathers and hands over its description, then leaves the scope, so its agent is
        // destroyed and its candidates point at closed ports.
        AgentProbe gone;
        ASSERT_EQ(gone.gather(), JUICE_ERR_SUCCESS);
        ASSERT_TRUE(gone.wait_for_gathering_done(deadline_in(link_timeout)));
        gone_description = gone.local_description();
    }
    ASSERT_EQ(first.gather(), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(first.wait_for_gathering_done(deadline_in(link_timeout)));
    ASSERT_EQ(first.set_remote_description(gone_description), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(first.wait_for_state(JUICE_STATE_FAILED, deadline_in(link_timeout)));
    const std::vector<juice_state_t> states = first.states();
    EXPECT_EQ(std::count(states.begin(), states.end(), JUICE_STATE_COMPLETED), 0);
}

TEST_F(LoopbackLinkTest, SendBeforeTheLinkIsUpFails) {
    AgentProbe first;
    ASSERT_EQ(first.gather(), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(first.wait_for_gathering_done(deadline_in(link_timeout)));
    // After gathering but before any remote description there is no link, and juice_send() must
    // return a negative error.
    EXPECT_LT(first.send("too early"), 0);
}

TEST_F(LoopbackLinkTest, SecondGatheringRequestChangesNothing) {
    AgentProbe first;
    ASSERT_EQ(first.gather(), JUICE_ERR_SUCCESS);
    // The repeated request still returns success but must not record a second GATHERING state.
    EXPECT_EQ(first.gather(), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(first.wait_for_gathering_done(deadline_in(link_timeout)));
    EXPECT_EQ(first.states(), std::vector<juice_state_t>{JUICE_STATE_GATHERING});
}

TEST_F(LoopbackLinkTest, AgentDestroyedByItsOwnCallbackStopsWithoutDeadlock) {
    ProbeOptions self_destroying;
    // With this option on_gathering_done() destroys the agent from inside its own callback.
    self_destroying.destroy_on_gathering_done = true;
    AgentProbe probe(self_destroying);
    ASSERT_EQ(probe.gather(), JUICE_ERR_SUCCESS);
    // When the probe is destroyed afterwards, destroy() sees the flag and does not destroy the
    // agent a second time.
    EXPECT_TRUE(probe.wait_for_self_destruction(deadline_in(link_timeout)));
}

TEST_F(LoopbackLinkTest, AgentsDestroyedWhileConnectingStop) {
    // Held through unique_ptr so both agents can be destroyed right after the descriptions are
    // swapped, while checks may still run; the test passes if both destructors return.
    auto first = std::make_unique<AgentProbe>();
    auto second = std::make_unique<AgentProbe>();
    ASSERT_EQ(juice_test::exchange_descriptions(*first, *second, deadline_in(link_timeout)), "");
    first.reset();
    second.reset();
}

// A UDP socket on one loopback port, held for the test.
class HeldPort {
public:
    // The zeroed address has port 0, so bind() lets the kernel pick a free loopback port;
    // getsockname() then reads back which one.
    HeldPort() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<const sockaddr *>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length);
        // sin_port is in network byte order; port_ keeps it in host order.
        port_ = ntohs(address.sin_port);
    }
    ~HeldPort() { ::close(fd_); }
    HeldPort(const HeldPort &) = delete;
    HeldPort &operator=(const HeldPort &) = delete;
    HeldPort(HeldPort &&) = delete;
    HeldPort &operator=(HeldPort &&) = delete;

    uint16_t port() const { return port_; }
    // Closes the socket now, freeing the port for an agent, while port() keeps reporting the
    // number; fd_ is left at -1.
    void release() { ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
    uint16_t port_ = 0;
};

TEST_F(LoopbackLinkTest, CandidatesUseTheConfiguredPortRange) {
    HeldPort chosen;
    chosen.release();
    ProbeOptions ranged;
    ranged.local_port_range_begin = chosen.port();
    // Begin and end are equal, so the range holds exactly one port.
    ranged.local_port_range_end = chosen.port();
    AgentProbe probe(ranged);
    ASSERT_EQ(probe.gather(), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(probe.wait_for_gathering_done(deadline_in(link_timeout)));
    ASSERT_FALSE(probe.candidates().empty());
    for (const std::string &candidate : probe.candidates()) {
        // In a candidate line the port stands between the address and "typ", so " <port> typ" pins
        // the port used.
        EXPECT_NE(candidate.find(" " + std::to_string(chosen.port()) + " typ"), std::string::npos) << candidate;
    }
}

TEST_F(LoopbackLinkTest, GatheringFailsWhenNoPortOfTheRangeIsFree) {
    // taken stays bound for the whole test, so the one-port range has no free port and gather()
    // must return a negative error.
    const HeldPort taken;
    ProbeOptions ranged;
    ranged.local_port_range_begin = taken.port();
    ranged.local_port_range_end = taken.port();
    AgentProbe probe(ranged);
    EXPECT_LT(probe.gather(), 0);
}

// An explicit bind address keeps an agent on loopback without a namespace.
TEST(BoundToLoopback, AgentsLinkAndUseOnlyThatAddress) {
    ProbeOptions bound;
    bound.bind_address = "127.0.0.1";
    AgentProbe first(bound);
    AgentProbe second(bound);
    ASSERT_EQ(juice_test::link(first, second, deadline_in(link_timeout)), "");
    for (const std::string &candidate : first.candidates()) {
        EXPECT_NE(candidate.find(" 127.0.0.1 "), std::string::npos) << candidate;
    }
    ASSERT_EQ(first.send("bound"), JUICE_ERR_SUCCESS);
    ASSERT_TRUE(second.wait_for_datagrams(1, deadline_in(link_timeout)));
}

} // namespace
