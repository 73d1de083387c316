/*
 * Tests GameDebugConfig, which reads a property file of keys and nested brace blocks. A table of
 * file contents is written to one temporary file per case and loaded. Each getter is then compared
 * with either the file's value or the built-in default, and the log lines are checked exactly.
 * Further tests cover dotted-path lookup, a file whose enabled key is false, the shape of the
 * built-in TURN password, the environment variable that names the file, and the process-wide
 * instance, which is read once.
 */
#include "debug_config/debug_config.h"

#include <godot_standin_harness/log_capture.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using godot::standin::testing::LogCapture;

// Rows list fields in declaration order; a row may stop early, and the fields it omits take the
// default member initializers, so most rows state only the sync settings.
struct PropertyFileCase {
    const char *name;
    // No file at all when empty.
    std::optional<std::string> contents;
    std::string host;
    std::string port;
    std::string version;
    // Top-level keys reported by the information line; none when nothing is logged or the
    // file is disabled.
    std::optional<int> parsed_properties;
    // Set only for files whose enabled key reads as false; those rows expect no information line.
    bool disabled_warning = false;
    std::string stun_host = GameDebugConfig::DEFAULT_STUN_HOST;
    std::string turn_host = GameDebugConfig::DEFAULT_TURN_HOST;
    std::string turn_password = GameDebugConfig::DEFAULT_TURN_PASSWORD;
};

// A copy kept only to shorten the rows of the case table.
const std::string DEFAULT_HOST = GameDebugConfig::DEFAULT_SYNC_HOST;

std::string temp_file(const std::string &name) {
    // The case name makes each path distinct, so cases running side by side never share a file.
    return (std::filesystem::path(testing::TempDir()) / ("quillmoor-" + name + ".info")).string();
}

// Counts are top-level keys: EverySetting has enabled and game (2), UnknownKeysAreIgnored has
// other and game (2), and colour sits inside the block. Values of 0 and 1 switch a file off and
// on. A missing closing brace behaves like no file: defaults, and no log line at all.
std::vector<PropertyFileCase> property_file_cases() {
    // Empty quoted values are kept as empty strings instead of falling back to the defaults, and a
    // disabled file keeps every default, ICE settings included.
    return {
        {"MissingFile", std::nullopt, DEFAULT_HOST, "443", "20240213", std::nullopt},
        {"EverySetting",
         "enabled true\n"
         "game\n{\n  version 20990101\n  sync_server\n  {\n    host sync.example.test\n    port 8443\n  }\n"
         "  ice\n  {\n    stun_host 127.0.0.1\n    turn_host turn.example.test\n    turn_password \"p4ss word;{}\"\n  "
         "}\n}\n",
         "sync.example.test", "8443", "20990101", 2, false, "127.0.0.1", "turn.example.test", "p4ss word;{}"},
        {"IceBlockAlone", "game { ice { turn_host 127.0.0.1 } }\n", DEFAULT_HOST, "443", "20240213", 1, false,
         GameDebugConfig::DEFAULT_STUN_HOST, "127.0.0.1"},
        {"DisabledFileKeepsIceDefaults", "enabled false\ngame { ice { stun_host s turn_host t turn_password p } }\n",
         DEFAULT_HOST, "443", "20240213", std::nullopt, true},
        {"EmptyPasswordIsNotTheDefault", "game { ice { turn_password \"\" } }\n", DEFAULT_HOST, "443", "20240213", 1,
         false, GameDebugConfig::DEFAULT_STUN_HOST, GameDebugConfig::DEFAULT_TURN_HOST, ""},
        // The one top-level key is the block.
        {"VersionOnlyWithoutEnabledKey", "game\n{\n  version 20250101\n}\n", DEFAULT_HOST, "443", "20250101", 1},
        {"DisabledFileKeepsDefaults", "enabled false\ngame\n{\n  sync_server\n  {\n    port 9000\n  }\n}\n",
         DEFAULT_HOST, "443", "20240213", std::nullopt, true},
        {"DisabledByZero", "enabled 0\ngame { version 1 }\n", DEFAULT_HOST, "443", "20240213", std::nullopt, true},
        {"EnabledByOne", "enabled 1\ngame { version 1 }\n", DEFAULT_HOST, "443", "1", 2},
        // Neither true nor false: the file stays enabled.
        {"UnreadableEnabledKeepsFileOn", "enabled maybe\ngame { version 2 }\n", DEFAULT_HOST, "443", "2", 2},
        {"EmptyValueIsNotTheDefault", "game { version \"\" }\n", DEFAULT_HOST, "443", "", 1},
        {"SyntaxErrorCountsAsNoFile", "game\n{\n  version 20990101\n", DEFAULT_HOST, "443", "20240213", std::nullopt},
        {"UnknownKeysAreIgnored", "other 5\ngame { sync_server { host h.example.test } colour blue }\n",
         "h.example.test", "443", "20240213", 2},
    };
}

// Prints only the case name, so gtest does not dump the whole struct in failure messages.
void PrintTo(const PropertyFileCase &file_case, std::ostream *out) {
    *out << file_case.name;
}

class PropertyFileTest : public testing::TestWithParam<PropertyFileCase> {
protected:
    void SetUp() override {
        // Removes any file left by an earlier run first, so MissingFile really finds none.
        std::filesystem::remove(path);
        if (GetParam().contents.has_value()) {
            // The temporary stream closes at the end of the statement, flushing the file before
            // the test body reads it.
            std::ofstream{path} << *GetParam().contents;
        }
    }
    void TearDown() override { std::filesystem::remove(path); }

    // Cases run in parallel processes: one file each.
    const std::string path = temp_file(GetParam().name);
};

TEST_P(PropertyFileTest, AnswersFromFileOrDefaults) {
    // Captures the log before the config is constructed, because the constructor is where parsing
    // is logged.
    const LogCapture logs;
    const GameDebugConfig config{path};

    EXPECT_EQ(config.get_sync_host(), GetParam().host);
    EXPECT_EQ(config.get_sync_port(), GetParam().port);
    EXPECT_EQ(config.get_game_version(), GetParam().version);
    EXPECT_EQ(config.get_stun_host(), GetParam().stun_host);
    EXPECT_EQ(config.get_turn_host(), GetParam().turn_host);
    // Only the parse line is logged, never the password.
    EXPECT_EQ(config.get_turn_password(), GetParam().turn_password);
    std::vector<std::string> expected_lines;
    if (GetParam().disabled_warning) {
        // The warning is expected before the information line; no row sets both.
        expected_lines.emplace_back("WARNING|Debug property file is found but it is not enabled");
    }
    if (GetParam().parsed_properties.has_value()) {
        expected_lines.push_back("INFO|Successfully parsed the debug property file " + path + " with " +
                                 std::to_string(*GetParam().parsed_properties) + " properties");
    }
    // Exact equality, so any extra line, such as one echoing a setting, fails the case.
    EXPECT_EQ(logs.lines(), expected_lines);
}

INSTANTIATE_TEST_SUITE_P(DebugConfig, PropertyFileTest, testing::ValuesIn(property_file_cases()),
                         [](const testing::TestParamInfo<PropertyFileCase> &param_info) {
                             return param_info.param.name;
                         });

TEST(DebugConfigTest, DisabledFileKeepsNoKeys) {
    const std::string path = temp_file("disabled");
    std::ofstream{path} << "enabled false\nextra 1\n";
    const GameDebugConfig config{path};
    // The file is removed before the checks, so the answers must come from what the constructor
    // kept in memory.
    std::filesystem::remove(path);

    // A disabled file keeps no keys at all, not even unrelated ones such as extra.
    EXPECT_TRUE(config.empty());
    EXPECT_EQ(config.get_or_default<std::string>("extra", "none"), "none");
}

TEST(DebugConfigTest, GetOrDefaultFollowsDottedPaths) {
    const std::string path = temp_file("paths");
    std::ofstream{path} << "a { b { c deep } }\n";
    const GameDebugConfig config{path};
    std::filesystem::remove(path);

    // Each dot descends one block; a path naming a key that is absent at any level yields the
    // default.
    EXPECT_EQ(config.get_or_default<std::string>("a.b.c", "none"), "deep");
    EXPECT_EQ(config.get_or_default<std::string>("a.b.d", "none"), "none");
    EXPECT_EQ(config.get_or_default<std::string>("a.c", "none"), "none");
}

TEST(DebugConfigTest, BuiltInTurnPasswordIsFiftyOnePrintableCharacters) {
    const std::string password = GameDebugConfig::DEFAULT_TURN_PASSWORD;

    EXPECT_EQ(password.size(), 51U);
    // Each character must lie between space and DEL, exclusive: printable ASCII with no spaces.
    EXPECT_TRUE(std::all_of(password.begin(), password.end(), [](char c) { return c > ' ' && c < 0x7f; }));
}

// Sets or unsets the variable for one scope, restoring what the process had.
class ScopedPropertyFileVariable {
public:
    explicit ScopedPropertyFileVariable(const std::optional<std::string> &value) {
        // A null result means the variable is unset, and saved then stays empty so that the
        // destructor unsets it again.
        if (const char *previous = std::getenv(GameDebugConfig::PROPERTY_FILE_VARIABLE)) {
            saved = previous;
        }
        apply(value);
    }
    // Restores the value the process had, or unsets the variable when it had none.
    ~ScopedPropertyFileVariable() { apply(saved); }
    // Copying is deleted so the saved value is restored only once.
    ScopedPropertyFileVariable(const ScopedPropertyFileVariable &) = delete;
    ScopedPropertyFileVariable &operator=(const ScopedPropertyFileVariable &) = delete;

private:
    static void apply(const std::optional<std::string> &value) {
        if (value.has_value()) {
            // The final 1 overwrites any existing value.
            setenv(GameDebugConfig::PROPERTY_FILE_VARIABLE, value->c_str(), 1);
        } else {
            unsetenv(GameDebugConfig::PROPERTY_FILE_VARIABLE);
        }
    }

    std::optional<std::string> saved;
};

TEST(DebugConfigTest, VariableNamesTheFileToRead) {
    struct VariableCase {
        const char *name;
        std::optional<std::string> value;
        std::string selected;
    };
    const std::vector<VariableCase> cases = {
        {"unset", std::nullopt, GameDebugConfig::PROPERTY_FILE},
        {"empty", "", GameDebugConfig::PROPERTY_FILE},
        {"set", "/tmp/client-2.info", "/tmp/client-2.info"},
    };
    for (const VariableCase &variable_case : cases) {
        SCOPED_TRACE(variable_case.name);
        // Declared inside the loop, so each case's setting is undone before the next case applies
        // its own.
        const ScopedPropertyFileVariable variable{variable_case.value};
        EXPECT_EQ(GameDebugConfig::selected_property_file(), variable_case.selected);
    }
}

// The instance is built once per process: a child process builds it with the variable set.
TEST(DebugConfigDeathTest, InstanceReadsTheFileTheVariableNames) {
    // The threadsafe style re-runs the test binary for the child, which therefore builds a fresh
    // instance rather than reusing one from an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = temp_file("named-by-variable");
    std::ofstream{path} << "game { version 31000101 ice { turn_host 127.0.0.1 } }\n";
    // Set before EXPECT_EXIT so the child inherits the variable in its environment.
    const ScopedPropertyFileVariable variable{path};

    // The child's exit code carries the result: 0 only if both values came from the named file.
    EXPECT_EXIT(
        {
            const GameDebugConfig &config = GameDebugConfig::get_instance();
            const bool from_file = config.get_game_version() == "31000101" && config.get_turn_host() == "127.0.0.1";
            std::exit(from_file ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
    std::filesystem::remove(path);
}

TEST(DebugConfigTest, InstanceIsReadOnce) {
    const LogCapture logs;
    const GameDebugConfig &first = GameDebugConfig::get_instance();
    // Earlier tests may already have built the instance, so this snapshot rather than an empty
    // list is the baseline.
    const std::vector<std::string> lines_after_first = logs.lines();
    const GameDebugConfig &second = GameDebugConfig::get_instance();

    EXPECT_EQ(&first, &second);
    // The second call logs nothing new, so the file is not parsed again.
    EXPECT_EQ(logs.lines(), lines_after_first);
}

} // namespace
