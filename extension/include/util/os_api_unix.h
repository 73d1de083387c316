/*
 * The operating-system facade for Unix-like systems, where sockets need no set-up.
 */
#pragma once

#include "util/os_api.h"

class UnixOsAPI final : public OsAPI {
public:
    // POSIX sockets need no set-up.
    void initialise_sockets() override;
    void deinitialise_sockets() override;
    [[nodiscard]] std::optional<std::string> get_user_name() const override;
};
