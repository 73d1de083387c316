/*
 * Drives StateProgression, which turns libnice component states into the juice states an
 * application sees, through table-driven cases. Each case feeds its libnice states to advance()
 * one at a time and concatenates whatever each call returns, so a single input may yield no, one
 * or several juice states. The cases fix the rules: repeats are reported once, READY without
 * CONNECTED first reports CONNECTED, nothing drops back after COMPLETED, FAILED is final,
 * DISCONNECTED is reported and an unknown libnice state counts as a failure.
 */
#include "state_progression.hpp"

#include <gtest/gtest.h>
#include <nice/agent.h>

#include <ostream>
#include <vector>

namespace {

using juice_standin::StateProgression;

// One case: its name for the test list, the libnice states in the order observed, and the juice
// states expected in total.
struct ProgressionCase {
    const char *name;
    std::vector<NiceComponentState> observed;
    std::vector<juice_state_t> reported;
};

// Names the case in the test list instead of its bytes.
void PrintTo(const ProgressionCase &progression_case, std::ostream *out) {
    *out << progression_case.name;
}

class StateProgressionTest : public testing::TestWithParam<ProgressionCase> {};

TEST_P(StateProgressionTest, ReportsTheStatesAnApplicationExpects) {
    // A fresh progression per case, so no state carries over between cases.
    StateProgression progression;
    std::vector<juice_state_t> reported;
    for (const NiceComponentState state : GetParam().observed) {
        for (const juice_state_t next : progression.advance(state)) {
            reported.push_back(next);
        }
    }
    // Comparing the whole vector also catches a state reported twice.
    EXPECT_EQ(reported, GetParam().reported);
}

// Example, completed_link_can_fail: CONNECTING gives CONNECTING, READY gives CONNECTED then
// COMPLETED, and FAILED gives FAILED, four states from three inputs.
INSTANTIATE_TEST_SUITE_P(
    LibniceSequences, StateProgressionTest,
    testing::Values(
        ProgressionCase{"full_link",
                        {NICE_COMPONENT_STATE_GATHERING, NICE_COMPONENT_STATE_CONNECTING,
                         NICE_COMPONENT_STATE_CONNECTED, NICE_COMPONENT_STATE_READY},
                        {JUICE_STATE_GATHERING, JUICE_STATE_CONNECTING, JUICE_STATE_CONNECTED, JUICE_STATE_COMPLETED}},
        ProgressionCase{"ready_without_connected_reports_connected_first",
                        {NICE_COMPONENT_STATE_GATHERING, NICE_COMPONENT_STATE_CONNECTING, NICE_COMPONENT_STATE_READY},
                        {JUICE_STATE_GATHERING, JUICE_STATE_CONNECTING, JUICE_STATE_CONNECTED, JUICE_STATE_COMPLETED}},
        ProgressionCase{"repeats_are_reported_once",
                        {NICE_COMPONENT_STATE_GATHERING, NICE_COMPONENT_STATE_GATHERING,
                         NICE_COMPONENT_STATE_CONNECTING, NICE_COMPONENT_STATE_CONNECTING},
                        {JUICE_STATE_GATHERING, JUICE_STATE_CONNECTING}},
        ProgressionCase{"completed_does_not_drop_back_while_pairs_are_rechecked",
                        {NICE_COMPONENT_STATE_CONNECTING, NICE_COMPONENT_STATE_READY, NICE_COMPONENT_STATE_CONNECTED,
                         NICE_COMPONENT_STATE_READY},
                        {JUICE_STATE_CONNECTING, JUICE_STATE_CONNECTED, JUICE_STATE_COMPLETED}},
        ProgressionCase{"completed_link_can_fail",
                        {NICE_COMPONENT_STATE_CONNECTING, NICE_COMPONENT_STATE_READY, NICE_COMPONENT_STATE_FAILED},
                        {JUICE_STATE_CONNECTING, JUICE_STATE_CONNECTED, JUICE_STATE_COMPLETED, JUICE_STATE_FAILED}},
        ProgressionCase{"failed_is_final",
                        {NICE_COMPONENT_STATE_CONNECTING, NICE_COMPONENT_STATE_FAILED, NICE_COMPONENT_STATE_CONNECTING,
                         NICE_COMPONENT_STATE_READY},
                        {JUICE_STATE_CONNECTING, JUICE_STATE_FAILED}},
        ProgressionCase{"disconnected_after_a_link_is_reported",
                        {NICE_COMPONENT_STATE_CONNECTING, NICE_COMPONENT_STATE_DISCONNECTED},
                        {JUICE_STATE_CONNECTING, JUICE_STATE_DISCONNECTED}},
        ProgressionCase{"unknown_libnice_state_is_a_failure",
                        {NICE_COMPONENT_STATE_GATHERING, NICE_COMPONENT_STATE_LAST},
                        {JUICE_STATE_GATHERING, JUICE_STATE_FAILED}}),
    [](const testing::TestParamInfo<ProgressionCase> &param_info) { return param_info.param.name; });

} // namespace
