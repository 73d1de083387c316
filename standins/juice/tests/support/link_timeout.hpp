#pragma once

#include "bounded_wait.hpp"

#include <chrono>

namespace juice_test {

using test_support::Clock;
using test_support::deadline_in;

// Every wait for a link to gather, connect, carry datagrams or fail.
inline constexpr std::chrono::seconds link_timeout{30};

} // namespace juice_test
