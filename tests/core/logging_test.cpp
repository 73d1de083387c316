/*
 * Checks the log format and level threshold that the library applies to spdlog's default logger
 * when its extension entry point runs. Each test appends an ostream sink to the default logger,
 * calls the entry point, and captures what later logging writes. TearDown removes the sink again,
 * so no later test writes into the stream of a destroyed fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <godot_standin/extension_loader.hpp>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <regex>
#include <sstream>
#include <unistd.h>

// Declared with C linkage so the test can call the library's exported entry point directly.
extern "C" GDExtensionBool quillmoor_init_extension(GDExtensionInterfaceGetProcAddress, GDExtensionClassLibraryPtr,
                                                    GDExtensionInitialization *);

namespace {

// The pattern is applied to the sinks of the default logger when the library loads, so the
// test's sink joins that logger first.
class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override {
        sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(output);
        spdlog::default_logger()->sinks().push_back(sink);
        GDExtensionInitialization initialization{};
        ASSERT_TRUE(quillmoor_init_extension(&godot::standin::host_get_proc_address, nullptr, &initialization));
    }

    void TearDown() override {
        auto &sinks = spdlog::default_logger()->sinks();
        // Erase-remove drops only this test's sink and leaves any other sinks on the default
        // logger.
        sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
    }

    std::ostringstream output;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink;
};

TEST_F(LoggingTest, LinesCarryTimeThreadLevelSourceAndMessage) {
    SPDLOG_INFO("Starting the Sync services...");
    // The SPDLOG_ macros record the call site, so the expected line number is the line of the call
    // just above.
    const int line = __LINE__ - 1;

    // The thread id is gettid() of the test thread, because the message was logged synchronously
    // on it.
    const std::regex expected(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} \| )" + std::to_string(gettid()) +
                              R"( \| INFO \| logging_test\.cpp:)" + std::to_string(line) +
                              R"( \| Starting the Sync services\.\.\.\n)");
    // regex_match must cover the whole output, so exactly one line, ending in a newline, may have
    // been written.
    EXPECT_TRUE(std::regex_match(output.str(), expected)) << output.str();
}

TEST_F(LoggingTest, LevelNamesAreCapitalised) {
    SPDLOG_WARN("w");
    SPDLOG_ERROR("e");
    SPDLOG_CRITICAL("c");
    EXPECT_THAT(output.str(), ::testing::HasSubstr("| WARNING |"));
    EXPECT_THAT(output.str(), ::testing::HasSubstr("| ERROR |"));
    EXPECT_THAT(output.str(), ::testing::HasSubstr("| CRITICAL |"));
}

TEST_F(LoggingTest, NothingBelowInfoIsWritten) {
    spdlog::trace("trace line");
    spdlog::debug("debug line");
    // Trace and debug fall below the logger's level, so neither reaches the sink.
    EXPECT_EQ(output.str(), "");
}

} // namespace
