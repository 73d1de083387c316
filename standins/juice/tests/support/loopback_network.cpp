/*
 * Checks whether the process sees only a working loopback interface by walking the getifaddrs()
 * list. Every interface without the loopback flag is collected by name, and the loopback counts
 * only when it is up with an IPv4 address.
 */
#include "loopback_network.hpp"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>

namespace juice_test {

std::string why_not_loopback_only() {
    ifaddrs *raw = nullptr;
    if (getifaddrs(&raw) != 0) {
        return std::string("getifaddrs failed: ") + std::strerror(errno);
    }
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, &freeifaddrs);
    std::set<std::string> others;
    bool loopback_up = false;
    // getifaddrs gives one entry per interface address, so a name can repeat; the set reports each
    // once, e.g. eth0 with IPv4 and IPv6 addresses appears once.
    for (const ifaddrs *entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        if ((entry->ifa_flags & IFF_LOOPBACK) == 0) {
            others.insert(entry->ifa_name);
        } else if ((entry->ifa_flags & IFF_UP) != 0 && entry->ifa_addr != nullptr &&
                   entry->ifa_addr->sa_family == AF_INET) {
            loopback_up = true;
        }
    }
    if (!others.empty()) {
        std::string names;
        for (const std::string &name : others) {
            // Joins names with commas: {a, b} gives "a, b".
            names += (names.empty() ? "" : ", ") + name;
        }
        return "interfaces other than loopback are present (" + names +
               "); run the tests through scripts/in-loopback-netns.sh, as root";
    }
    if (!loopback_up) {
        return "the loopback interface is down or has no IPv4 address";
    }
    return {};
}

} // namespace juice_test
