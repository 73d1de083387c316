#pragma once

#include <juice/juice.h>

#include <vector>

namespace juice_standin {

// Turns the states libnice's component passes through into the states an agent reports: only
// forward (a completed link does not drop back to connected while libnice re-checks pairs),
// failed is final, and connected always comes before completed even when libnice skips it.
class StateProgression {
public:
    // The states to report, in order, once libnice entered `observed` (a NiceComponentState).
    std::vector<juice_state_t> advance(unsigned observed);

    static juice_state_t from_libnice(unsigned component_state);

private:
    juice_state_t reported_ = JUICE_STATE_DISCONNECTED;
};

} // namespace juice_standin
