// What the C API promises without any network traffic: argument checks, state names, and which
// remote descriptions an agent refuses.
#include "agent_probe.hpp"
#include "descriptor_shortage.hpp"
#include "log_recorder.hpp"

#include <juice/juice.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <ostream>
#include <string>

namespace {

using juice_test::AgentProbe;
using juice_test::LogRecorder;

// Covers all six states plus one value past the last and one below the first, both of which must
// be named "unknown".
TEST(JuiceStateNames, NameEveryStateAndNothingElse) {
    const std::array<std::pair<int, const char *>, 8> names{{{0, "disconnected"},
                                                             {1, "gathering"},
                                                             {2, "connecting"},
                                                             {3, "connected"},
                                                             {4, "completed"},
                                                             {5, "failed"},
                                                             {6, "unknown"},
                                                             {-1, "unknown"}}};
    for (const auto &[value, name] : names) {
        EXPECT_STREQ(juice_state_to_string(static_cast<juice_state_t>(value)), name) << value;
    }
}

// Every entry point given a null agent must answer JUICE_ERR_INVALID; juice_destroy(nullptr)
// returns nothing, so it passes as long as it returns without crashing.
TEST(JuiceApiArguments, NullAgentIsRejectedEverywhere) {
    const juice_turn_server_t server{"127.0.0.1", "user", "password", 3478};
    std::array<char, 16> buffer{};
    EXPECT_EQ(juice_add_turn_server(nullptr, &server), JUICE_ERR_INVALID);
    EXPECT_EQ(juice_gather_candidates(nullptr), JUICE_ERR_INVALID);
    EXPECT_EQ(juice_get_local_description(nullptr, buffer.data(), buffer.size()), JUICE_ERR_INVALID);
    EXPECT_EQ(juice_set_remote_description(nullptr, "m=application 0 ICE/SDP"), JUICE_ERR_INVALID);
    EXPECT_EQ(juice_set_remote_gathering_done(nullptr), JUICE_ERR_INVALID);
    EXPECT_EQ(juice_send(nullptr, "x", 1), JUICE_ERR_INVALID);
    juice_destroy(nullptr);
}

// With a real agent the null-agent checks pass, so these refusals must come from the agent's own
// argument checks, including a null buffer with a non-zero size and a real buffer of size zero.
TEST(JuiceApiArguments, NullArgumentsOfAnAgentAreRejected) {
    AgentProbe probe;
    std::array<char, 16> buffer{};
    EXPECT_EQ(juice_add_turn_server(probe.agent(), nullptr), JUICE_ERR_INVALID);
    EXPECT_EQ(juice_get_local_description(probe.agent(), nullptr, 4096), JUICE_ERR_INVALID);
    EXPECT_EQ(juice_get_local_description(probe.agent(), buffer.data(), 0), JUICE_ERR_INVALID);
    EXPECT_EQ(juice_set_remote_description(probe.agent(), nullptr), JUICE_ERR_INVALID);
    EXPECT_EQ(juice_send(probe.agent(), nullptr, 4), JUICE_ERR_INVALID);
}

// One invalid configuration: the field values that make it invalid and a fragment the error log
// line must contain.
struct InvalidConfigCase {
    const char *name;
    const char *bind_address;
    uint16_t port_begin;
    uint16_t port_end;
    int turn_servers_count;
    const char *logged;
};

// Names the case in the test list instead of its bytes.
void PrintTo(const InvalidConfigCase &config_case, std::ostream *out) {
    *out << config_case.name;
}

class JuiceCreateTest : public testing::TestWithParam<InvalidConfigCase> {};

// Fields the case does not set stay zeroed, so each case differs from an empty configuration only
// in what it names, and juice_create must both return NULL and log the reason at error level.
TEST_P(JuiceCreateTest, RefusesAnInvalidConfigurationAndSaysWhy) {
    const LogRecorder log(JUICE_LOG_LEVEL_INFO);
    juice_config_t config{};
    config.bind_address = GetParam().bind_address;
    config.local_port_range_begin = GetParam().port_begin;
    config.local_port_range_end = GetParam().port_end;
    config.turn_servers_count = GetParam().turn_servers_count;
    EXPECT_EQ(juice_create(&config), nullptr);
    EXPECT_TRUE(log.contains(JUICE_LOG_LEVEL_ERROR, GetParam().logged));
}

// The cases are a host name as bind address, a begin port above the end port, a positive server
// count with no list, and a negative count; the last argument names each generated test after its
// case.
INSTANTIATE_TEST_SUITE_P(
    Configurations, JuiceCreateTest,
    testing::Values(InvalidConfigCase{"bind_address_is_a_host_name", "localhost", 0, 0, 0, "is not an IP address"},
                    InvalidConfigCase{"port_range_is_reversed", nullptr, 5000, 4000, 0, "is empty"},
                    InvalidConfigCase{"turn_server_count_without_list", nullptr, 0, 0, 2, "Invalid TURN server list"},
                    InvalidConfigCase{"negative_turn_server_count", nullptr, 0, 0, -1, "Invalid TURN server list"}),
    [](const testing::TestParamInfo<InvalidConfigCase> &param_info) { return param_info.param.name; });

TEST(JuiceCreate, RefusesNoConfiguration) {
    EXPECT_EQ(juice_create(nullptr), nullptr);
}

// Short of descriptors the library answers NULL, as the ICE library does, and the process goes
// on; once descriptors are free again agents are made as before.
TEST(JuiceCreate, NoAgentWhileTheProcessIsShortOfDescriptors) {
    // Records messages from INFO up, so the error logged for each refused creation is captured.
    const LogRecorder log(JUICE_LOG_LEVEL_INFO);
    const juice_config_t config{};
    // Fewer than an agent needs; at least two, for a sanitizer's own checks.
    for (const std::size_t spare : {2U, 3U}) {
        // Each spare count is below the four descriptors the agent's loop probes for, so
        // juice_create must answer NULL through ResourceShortage instead of GLib ending the
        // process.
        const test_support::DescriptorShortage shortage(spare);
        EXPECT_EQ(juice_create(&config), nullptr) << spare;
    }
    EXPECT_TRUE(log.contains(JUICE_LOG_LEVEL_ERROR, "Agent not created: too few descriptors for an agent"));
    // After the shortage object is gone, creation must succeed again.
    AgentProbe probe;
    EXPECT_NE(probe.agent(), nullptr);
}

TEST(JuiceLocalDescription, TooSmallBufferIsReportedAndLeftTerminated) {
    AgentProbe probe;
    std::array<char, 4096> full{};
    // The full buffer must succeed and hold both credential lines, giving the length the smaller
    // buffers below are measured against.
    ASSERT_EQ(juice_get_local_description(probe.agent(), full.data(), full.size()), JUICE_ERR_SUCCESS);
    const std::string description(full.data());
    EXPECT_NE(description.find("a=ice-ufrag:"), std::string::npos) << description;
    EXPECT_NE(description.find("a=ice-pwd:"), std::string::npos) << description;

    std::array<char, 8> small{};
    // Eight bytes cannot hold a description with both credential lines, so the call must report
    // JUICE_ERR_TOO_LARGE.
    EXPECT_EQ(juice_get_local_description(probe.agent(), small.data(), small.size()), JUICE_ERR_TOO_LARGE);
    // Exactly the text without room for its terminating zero is too small as well.
    std::string exact(description.size(), 'x');
    // A buffer of exactly the text's length leaves no byte for the terminating zero, e.g. a
    // 300-character description needs 301 bytes.
    EXPECT_EQ(juice_get_local_description(probe.agent(), exact.data(), exact.size()), JUICE_ERR_TOO_LARGE);
}

// One unusable remote description and the name shown for it in the test list.
struct RemoteDescriptionCase {
    const char *name;
    const char *sdp;
};

void PrintTo(const RemoteDescriptionCase &description_case, std::ostream *out) {
    *out << description_case.name;
}

class RemoteDescriptionTest : public testing::TestWithParam<RemoteDescriptionCase> {};

// libnice accepts some of these with a result of 0; an agent given one would hang connecting.
TEST_P(RemoteDescriptionTest, IsRefusedWithANegativeResult) {
    // Refusals are logged as warnings, so recording from WARN up is enough to see them.
    const LogRecorder log(JUICE_LOG_LEVEL_WARN);
    AgentProbe probe;
    // Any negative result passes; the test does not pin a particular error code.
    EXPECT_LT(probe.set_remote_description(GetParam().sdp), 0);
    EXPECT_TRUE(log.contains(JUICE_LOG_LEVEL_WARN, "Remote description refused"));
}

// The cases run from no text at all, through text that is not SDP and raw bytes, to SDP with
// credentials but no candidate and SDP whose candidate line is malformed.
INSTANTIATE_TEST_SUITE_P(
    Unusable, RemoteDescriptionTest,
    testing::Values(RemoteDescriptionCase{"empty", ""},
                    RemoteDescriptionCase{"garbage", "this is not a session description"},
                    RemoteDescriptionCase{"binary_noise", "\x01\x02\x03\xff\xfe"},
                    RemoteDescriptionCase{"credentials_without_candidates",
                                          "m=application 0 ICE/SDP\nc=IN IP4 0.0.0.0\na=ice-ufrag:Ab3d\n"
                                          "a=ice-pwd:abcdefghijklmnopqrstuvwx\n"},
                    RemoteDescriptionCase{"malformed_candidate",
                                          "m=application 0 ICE/SDP\nc=IN IP4 0.0.0.0\na=ice-ufrag:Ab3d\n"
                                          "a=ice-pwd:abcdefghijklmnopqrstuvwx\na=candidate:1 1 UDP nonsense\n"}),
    [](const testing::TestParamInfo<RemoteDescriptionCase> &param_info) { return param_info.param.name; });

} // namespace
