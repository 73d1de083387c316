// libnice logs through GLib domains; they reach the juice log handler at juice levels.
#include "agent_probe.hpp"
#include "log_recorder.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using juice_test::AgentProbe;
using juice_test::deadline_in;
using juice_test::link_timeout;
using juice_test::LogRecorder;
using juice_test::ProbeOptions;

// One parameter row: name gives the test-name suffix and what PrintTo() shows, domain is the GLib
// log domain emitted, and the two levels are what goes in and what must come out.
struct GlibLevelCase {
    const char *name;
    const char *domain;
    GLogLevelFlags glib_level;
    juice_log_level_t juice_level;
};

// Found by googletest through argument-dependent lookup, so test output names the case rather than
// dumping the struct.
void PrintTo(const GlibLevelCase &level_case, std::ostream *out) {
    *out << level_case.name;
}

class GlibLevelTest : public testing::TestWithParam<GlibLevelCase> {};

TEST_P(GlibLevelTest, ReachesTheHandlerAtTheMatchingJuiceLevelWithItsTextUnchanged) {
    // VERBOSE lets every level through, so only the level mapping itself is under test.
    const LogRecorder log(JUICE_LOG_LEVEL_VERBOSE);
    // Passing the text through "%s" keeps GLib from reading it as a format; the braces check that
    // the handler leaves it unchanged too.
    g_log(GetParam().domain, GetParam().glib_level, "%s", "pair {0} of {1} checked");
    // The handler prefixes the domain, e.g. "libnice: pair {0} of {1} checked" for the libnice
    // domain.
    const std::string expected = std::string(GetParam().domain) + ": pair {0} of {1} checked";
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_EQ(log.lines().front().level, GetParam().juice_level);
    EXPECT_EQ(log.lines().front().message, expected);
}

// GLib's ERROR level aborts the process after the handler ran, so it is left out here.
INSTANTIATE_TEST_SUITE_P(
    LibniceDomains, GlibLevelTest,
    testing::Values(GlibLevelCase{"critical_is_error", "libnice", G_LOG_LEVEL_CRITICAL, JUICE_LOG_LEVEL_ERROR},
                    GlibLevelCase{"warning_is_warn", "libnice", G_LOG_LEVEL_WARNING, JUICE_LOG_LEVEL_WARN},
                    GlibLevelCase{"message_is_info", "libnice", G_LOG_LEVEL_MESSAGE, JUICE_LOG_LEVEL_INFO},
                    GlibLevelCase{"info_is_info", "libnice", G_LOG_LEVEL_INFO, JUICE_LOG_LEVEL_INFO},
                    GlibLevelCase{"debug_is_debug", "libnice", G_LOG_LEVEL_DEBUG, JUICE_LOG_LEVEL_DEBUG},
                    GlibLevelCase{"stun_warning_is_warn", "libnice-stun", G_LOG_LEVEL_WARNING, JUICE_LOG_LEVEL_WARN},
                    GlibLevelCase{"stun_debug_is_debug", "libnice-stun", G_LOG_LEVEL_DEBUG, JUICE_LOG_LEVEL_DEBUG}),
    [](const testing::TestParamInfo<GlibLevelCase> &param_info) { return param_info.param.name; });

TEST(JuiceLogLevel, LinesBelowTheLevelAreDropped) {
    // At WARN the debug and info lines are dropped, and the two kept lines arrive in the order
    // they were logged.
    const LogRecorder log(JUICE_LOG_LEVEL_WARN);
    g_log("libnice", G_LOG_LEVEL_DEBUG, "%s", "dropped debug");
    g_log("libnice", G_LOG_LEVEL_INFO, "%s", "dropped info");
    g_log("libnice", G_LOG_LEVEL_WARNING, "%s", "kept warning");
    g_log("libnice", G_LOG_LEVEL_CRITICAL, "%s", "kept critical");
    ASSERT_EQ(log.lines().size(), 2U);
    EXPECT_EQ(log.lines()[0].message, "libnice: kept warning");
    EXPECT_EQ(log.lines()[1].message, "libnice: kept critical");
}

TEST(JuiceLogLevel, NoneDropsEverything) {
    const LogRecorder log(JUICE_LOG_LEVEL_NONE);
    g_log("libnice", G_LOG_LEVEL_CRITICAL, "%s", "dropped critical");
    // A create call without a config must return null, and nothing from either call may reach the
    // recorder.
    EXPECT_EQ(juice_create(nullptr), nullptr);
    EXPECT_TRUE(log.lines().empty());
}

// Gathering on 127.0.0.1 sends nothing; libnice logs its interface scan at debug level.
TEST(JuiceLogLevel, LibniceDebugOutputFollowsTheJuiceLevel) {
    ProbeOptions bound;
    bound.bind_address = "127.0.0.1";
    // Each level gets its own recorder and agent; at DEBUG the interface scan must show up as at
    // least one libnice debug line, at INFO none may.
    for (const juice_log_level_t level : {JUICE_LOG_LEVEL_DEBUG, JUICE_LOG_LEVEL_INFO}) {
        const LogRecorder log(level);
        AgentProbe probe(bound);
        ASSERT_EQ(probe.gather(), JUICE_ERR_SUCCESS);
        ASSERT_TRUE(probe.wait_for_gathering_done(deadline_in(link_timeout)));
        // The agent is destroyed inside the iteration, before the lines are checked and before the
        // next level's recorder is made.
        probe.destroy();
        if (level == JUICE_LOG_LEVEL_DEBUG) {
            EXPECT_TRUE(log.contains(JUICE_LOG_LEVEL_DEBUG, "libnice: "));
        } else {
            EXPECT_EQ(log.count_at(JUICE_LOG_LEVEL_DEBUG), 0U);
        }
    }
}

TEST(JuiceLogHandler, WithoutHandlerLinesGoToStandardError) {
    // Clearing the handler and setting WARN are global settings that this test leaves in place
    // when it ends.
    juice_set_log_handler(nullptr);
    juice_set_log_level(JUICE_LOG_LEVEL_WARN);
    testing::internal::CaptureStderr();
    g_log("libnice", G_LOG_LEVEL_WARNING, "%s", "to stderr");
    const std::string written = testing::internal::GetCapturedStderr();
    EXPECT_NE(written.find("juice WARN: libnice: to stderr"), std::string::npos) << written;
}

} // namespace
