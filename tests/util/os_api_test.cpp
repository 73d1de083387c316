/*
 * Checks that the factory yields the Unix facade, and that a process outside any login session and
 * with no terminal gets no user name.
 */
#include "util/os_api_factory.h"
#include "util/os_api_unix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(OsAPIFactoryTest, MakesTheUnixFacade) {
    const auto os_api = OsAPIFactory::get_os_api();
    EXPECT_NE(dynamic_cast<const UnixOsAPI *>(os_api.get()), nullptr);
}

bool process_has_login_uid() {
    std::ifstream login_uid{"/proc/self/loginuid"};
    std::string uid;
    // An unreadable file counts as no login, as does the value that marks an unset login uid.
    return login_uid >> uid && uid != "4294967295";
}

// Without an audit login and without a terminal, the system knows no login name.
TEST(UnixOsAPIDeathTest, UserNameIsEmptyWithoutALogin) {
    if (process_has_login_uid()) {
        GTEST_SKIP() << "this process belongs to a login session";
    }
    // The block runs in a child process. setsid drops the controlling terminal and stdin is
    // pointed at /dev/null. _Exit reports 0 only when no name was found.
    EXPECT_EXIT(
        {
            setsid();
            const int no_terminal = open("/dev/null", O_RDONLY);
            dup2(no_terminal, STDIN_FILENO);
            const bool has_name = UnixOsAPI{}.get_user_name().has_value();
            std::_Exit(has_name ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
