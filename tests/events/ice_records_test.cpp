/*
 * Tests ICEManager's reporting hooks, the ICE connection state names and how the ICE option
 * records copy and log. ReportingTransport stubs out every transport operation so that only the
 * base class's protected hooks run, each with distinct arguments. The callback tests build the
 * transport from callbacks that are empty, or that are filled in after construction. The option
 * tests check that a TURN relay copies field by field and that formatted text drops the password
 * but keeps the other fields.
 */
#include "multiplayer/juice/ice_connection_state.h"
#include "multiplayer/juice/ice_manager.h"
#include "multiplayer/juice/ice_options.h"
#include "util/enum_util.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

// A transport that does nothing but report, so the reports' rules can be seen.
class ReportingTransport : public ICEManager {
public:
    using ICEManager::ICEManager;

    // Each transport operation succeeds or yields nothing without side effects, so only the base
    // class's report paths are exercised.
    bool static_init() override { return true; }
    bool create_stream(const ICEOptions &) override { return true; }
    ICEManager &stop() override { return *this; }
    void static_close() override {}
    std::optional<std::string> get_ice_sdp_string(std::int64_t) const override { return std::nullopt; }
    std::optional<std::int64_t> get_stream_id(std::int64_t) const override { return std::nullopt; }
    bool connect_ice_player(std::int64_t, const char *) override { return true; }
    bool broadcast(const game_events::SerialisedMessage &) override { return true; }
    bool disconnect_player(std::int64_t) override { return true; }

    // Each hook gets distinct numbers, so a test can see whether player and request ids reach the
    // callback in the right order.
    void report_everything() const {
        on_candidate_gathering_complete(1, 2, true);
        on_candidate_state_changed(3, 4, ICEConnectionState::CONNECTED);
        on_message(5, 6, "ping");
    }
};

// Default-constructed std::function objects are empty, and calling one throws bad_function_call,
// so getting no exception shows that each hook checks for emptiness first.
TEST(ICEManagerReports, EmptyCallbacksAreSkipped) {
    const ICEManager::CandidateGatheringCallback gathering;
    const ICEManager::CandidateStateCallback state;
    const ICEManager::MessageCallback message;
    const ReportingTransport transport(gathering, state, message);
    EXPECT_NO_THROW(transport.report_everything());
}

// The callbacks are referenced: one its owner fills in later is the one that runs.
TEST(ICEManagerReports, ReachTheCallbacksAsTheyAreNow) {
    ICEManager::CandidateGatheringCallback gathering;
    ICEManager::CandidateStateCallback state;
    ICEManager::MessageCallback message;
    const ReportingTransport transport(gathering, state, message);

    std::vector<std::string> seen;
    // fmt prints the bool as true, which is why the expected line below reads "gathering 1 2
    // true".
    gathering = [&](std::int64_t player, std::int64_t request, bool success) {
        seen.push_back(fmt::format("gathering {} {} {}", player, request, success));
    };
    state = [&](std::int64_t player, std::int64_t request, ICEConnectionState new_state) {
        // The state is logged by enumerator name through EnumUtil, the same conversion that
        // LogsByEnumeratorName pins down.
        seen.push_back(fmt::format("state {} {} {}", player, request, EnumUtil::to_string(new_state)));
    };
    message = [&](std::int64_t player, std::int64_t request, const std::string_view &bytes) {
        seen.push_back(fmt::format("message {} {} {}", player, request, bytes));
    };
    transport.report_everything();
    EXPECT_EQ(seen, (std::vector<std::string>{"gathering 1 2 true", "state 3 4 CONNECTED", "message 5 6 ping"}));
}

TEST(ICEConnectionState, LogsByEnumeratorName) {
    EXPECT_EQ(EnumUtil::to_string(ICEConnectionState::CONNECTING), "CONNECTING");
    EXPECT_EQ(EnumUtil::to_string(ICEConnectionState::CONNECTED), "CONNECTED");
    EXPECT_EQ(EnumUtil::to_string(ICEConnectionState::FAILED), "FAILED");
}

// Brace initialisation fills host, port, username and password in that declared order.
ICEOptions::TurnServer relay() {
    return {"turn.example.org", 3478, "quillmoor", "s3cret-turn-password"};
}

TEST(ICEOptionsTurnServer, CopyTakesAllFourFields) {
    const ICEOptions::TurnServer original = relay();
    const ICEOptions::TurnServer copy(original);
    // std::tie compares the four fields as one tuple, so a mismatch in any of them fails.
    EXPECT_EQ(std::tie(copy.host, copy.port, copy.username, copy.password),
              std::tie(original.host, original.port, original.username, original.password));
}

// The TURN password is a credential: log lines of the records must never carry it.
TEST(ICEOptionsText, MasksEveryTurnPassword) {
    ICEOptions options;
    options.request_id = 9;
    options.player_id = 7;
    options.stun_server_host = "stun.example.org";
    options.stun_server_port = 3478;
    // Two relays check that masking applies to every list entry, not only to the first.
    options.turn_servers = {relay(), relay()};
    options.local_id_is_lower = true;

    const std::string line = fmt::format("{}", options);
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    // Host and username must still appear, so masking cannot just drop the whole relay from the
    // line.
    EXPECT_NE(line.find("turn.example.org"), std::string::npos) << line;
    EXPECT_NE(line.find("quillmoor"), std::string::npos) << line;
    // A lone TurnServer has its own formatter, and it must mask the password as well.
    EXPECT_EQ(fmt::format("{}", relay()).find("s3cret"), std::string::npos);
}

} // namespace
