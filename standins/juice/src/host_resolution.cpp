/*
 * Turns a host name into a numeric address text, since libnice takes servers as IP literals.
 * getaddrinfo lists UDP entries, the first IPv4 entry wins over any IPv6 one, and getnameinfo
 * prints the choice. Every failure yields an empty address and a non-empty error text, so
 * succeeded() only checks that the error is empty.
 */
#include "host_resolution.hpp"

#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <memory>
#include <utility>

namespace juice_standin {
namespace {

struct AddrinfoDeleter {
    void operator()(addrinfo *list) const { freeaddrinfo(list); }
};
using AddrinfoList = std::unique_ptr<addrinfo, AddrinfoDeleter>;

// Returns an empty string when getnameinfo fails; resolve() treats that as failure.
std::string numeric_host_of(const addrinfo &entry) {
    std::array<char, NI_MAXHOST> text{};
    if (getnameinfo(entry.ai_addr, entry.ai_addrlen, text.data(), text.size(), nullptr, 0, NI_NUMERICHOST) != 0) {
        return {};
    }
    return text.data();
}

} // namespace

HostResolution::HostResolution(std::string address, std::string error)
    : address_(std::move(address)), error_(std::move(error)) {}

HostResolution HostResolution::resolve(const char *host) {
    if (host == nullptr || *host == '\0') {
        return HostResolution({}, "empty host name");
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *raw = nullptr;
    if (const int status = getaddrinfo(host, nullptr, &hints, &raw); status != 0) {
        return HostResolution({}, gai_strerror(status));
    }
    const AddrinfoList list(raw);
    const addrinfo *chosen = nullptr;
    for (const addrinfo *entry = list.get(); entry != nullptr; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            chosen = entry;
            break;
        }
        if (chosen == nullptr && entry->ai_family == AF_INET6) {
            chosen = entry;
        }
    }
    if (chosen == nullptr) {
        return HostResolution({}, "no IPv4 or IPv6 address");
    }
    std::string address = numeric_host_of(*chosen);
    if (address.empty()) {
        return HostResolution({}, "address cannot be printed");
    }
    return HostResolution(std::move(address), {});
}

} // namespace juice_standin
