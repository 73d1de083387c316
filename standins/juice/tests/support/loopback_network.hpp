#pragma once

#include <string>

namespace juice_test {

// libnice leaves 127.0.0.1 out when the machine has other interfaces, so the network tests run in
// a network namespace that holds only the loopback interface (scripts/in-loopback-netns.sh).
// Empty when the process is in such a namespace, otherwise why it is not.
std::string why_not_loopback_only();

} // namespace juice_test
