/*
 * Unix OS services: socket set-up needs nothing, and the user name comes from getlogin, or is
 * absent when it fails.
 */
#include "util/os_api_unix.h"

#include <unistd.h>

void UnixOsAPI::initialise_sockets() {}

void UnixOsAPI::deinitialise_sockets() {}

std::optional<std::string> UnixOsAPI::get_user_name() const {
    const char *login = getlogin();
    if (login == nullptr) {
        return std::nullopt;
    }
    return std::string{login};
}
