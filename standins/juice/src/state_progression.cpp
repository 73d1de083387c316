/*
 * Maps libnice component states to juice states and filters them so the reported sequence only
 * moves forward. advance() remembers the last reported state and returns zero, one or two states
 * per libnice change; unknown libnice values count as failed.
 */
#include "state_progression.hpp"

#include <nice/agent.h>

namespace juice_standin {

juice_state_t StateProgression::from_libnice(unsigned component_state) {
    switch (component_state) {
        case NICE_COMPONENT_STATE_DISCONNECTED:
            return JUICE_STATE_DISCONNECTED;
        case NICE_COMPONENT_STATE_GATHERING:
            return JUICE_STATE_GATHERING;
        case NICE_COMPONENT_STATE_CONNECTING:
            return JUICE_STATE_CONNECTING;
        case NICE_COMPONENT_STATE_CONNECTED:
            return JUICE_STATE_CONNECTED;
        case NICE_COMPONENT_STATE_READY:
            return JUICE_STATE_COMPLETED;
        default:
            return JUICE_STATE_FAILED;
    }
}

std::vector<juice_state_t> StateProgression::advance(unsigned observed) {
    const juice_state_t next = from_libnice(observed);
    // Failed is final and repeats are dropped; a backward step survives only when it ends the
    // link, e.g. completed then connected gives nothing, completed then disconnected gives
    // disconnected.
    if (reported_ == JUICE_STATE_FAILED || next == reported_) {
        return {};
    }
    const bool ends_link = next == JUICE_STATE_FAILED || next == JUICE_STATE_DISCONNECTED;
    if (!ends_link && next < reported_) {
        return {};
    }
    std::vector<juice_state_t> report;
    // From connecting, a jump straight to READY yields connected, then completed.
    if (next == JUICE_STATE_COMPLETED && reported_ < JUICE_STATE_CONNECTED) {
        report.push_back(JUICE_STATE_CONNECTED);
    }
    report.push_back(next);
    reported_ = next;
    return report;
}

} // namespace juice_standin
