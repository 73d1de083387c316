#pragma once

#include <cstdint>

// The state of one peer link as the game sees it.
enum class ICEConnectionState : std::int32_t {
    // Gathering, checking, or connected but not yet completed.
    CONNECTING = 0,
    // ICE completed.
    CONNECTED = 1,
    // Failed or disconnected.
    FAILED = 2,
};
