#pragma once

#include "util/os_api.h"

#include <memory>

class OsAPIFactory {
public:
    // A new facade for this platform, owned by the caller.
    [[nodiscard]] static std::unique_ptr<OsAPI> get_os_api();
};
