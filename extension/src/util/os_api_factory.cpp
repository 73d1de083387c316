#include "util/os_api_factory.h"

#include "util/os_api_unix.h"

// Always hands out the Unix implementation of the OS interface.
std::unique_ptr<OsAPI> OsAPIFactory::get_os_api() {
    return std::make_unique<UnixOsAPI>();
}
