#pragma once

#include <optional>
#include <string>

// The operating-system services the library needs, kept behind one interface so that the
// rest of the code makes no system calls of its own.
class OsAPI {
public:
    virtual ~OsAPI() = default;

    virtual void initialise_sockets() = 0;
    virtual void deinitialise_sockets() = 0;
    // The login name of the user, empty when the system reports none.
    [[nodiscard]] virtual std::optional<std::string> get_user_name() const = 0;

protected:
    OsAPI() = default;
    OsAPI(const OsAPI &) = default;
    OsAPI &operator=(const OsAPI &) = default;
};
