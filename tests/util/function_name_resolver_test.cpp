/*
 * Checks that FunctionNameResolver::resolve<T, Method>() gives a C string naming resolve itself.
 * Both template arguments are spelled out fully qualified, including the anonymous-namespace
 * spelling. The classes only host methods whose member pointers serve as template arguments. The
 * static_assert above the cases also shows the result can be used in a constant expression.
 */
#include "util/function_name_resolver.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Shaped like the engine classes: the bound names include the class's scope.
class HomeScreen {
public:
    // The bodies are empty because only the member pointers matter.
    void on_play_clicked() {}
    void on_settings_clicked() {}
};

class LoadingScreen {
public:
    void switch_to_next_scene() {}
};

namespace lobby {
class LobbyPlayer {
public:
    // The parameter type does not appear in the expected string, only the qualified member name.
    void on_kick_pressed(long long) {}
};
} // namespace lobby

namespace {

class LocalWidget {
public:
    // A const method with a return type still shows up as just &Class::method.
    int on_toggled(bool) const { return 0; }
};

// The name is usable where the engine needs a constant, e.g. in a static initialiser.
static_assert(std::string_view{FunctionNameResolver::resolve<LoadingScreen, &LoadingScreen::switch_to_next_scene>()}
                  .ends_with("::switch_to_next_scene]"));

// resolved holds the pointer returned by resolve. expected holds the full text it must match.
struct ResolverCase {
    std::string label;
    const char *resolved;
    std::string expected;
};

void PrintTo(const ResolverCase &resolver_case, std::ostream *out) {
    *out << resolver_case.label;
}

class FunctionNameResolverTest : public testing::TestWithParam<ResolverCase> {};

// EXPECT_STREQ compares the characters, not the pointers.
TEST_P(FunctionNameResolverTest, NamesTheMethodInTheCanonicalForm) {
    EXPECT_STREQ(GetParam().resolved, GetParam().expected.c_str());
}

// Together the cases cover two methods of one class, a second class, a namespaced class, and a
// class in an anonymous namespace.
INSTANTIATE_TEST_SUITE_P(
    Methods, FunctionNameResolverTest,
    testing::Values(
        ResolverCase{"HomeScreenPlay", FunctionNameResolver::resolve<HomeScreen, &HomeScreen::on_play_clicked>(),
                     "static const char *FunctionNameResolver::resolve() [T = HomeScreen, "
                     "Method = &HomeScreen::on_play_clicked]"},
        ResolverCase{"HomeScreenSettings",
                     FunctionNameResolver::resolve<HomeScreen, &HomeScreen::on_settings_clicked>(),
                     "static const char *FunctionNameResolver::resolve() [T = HomeScreen, "
                     "Method = &HomeScreen::on_settings_clicked]"},
        ResolverCase{"LoadingScreen",
                     FunctionNameResolver::resolve<LoadingScreen, &LoadingScreen::switch_to_next_scene>(),
                     "static const char *FunctionNameResolver::resolve() [T = LoadingScreen, "
                     "Method = &LoadingScreen::switch_to_next_scene]"},
        ResolverCase{"Namespaced",
                     FunctionNameResolver::resolve<lobby::LobbyPlayer, &lobby::LobbyPlayer::on_kick_pressed>(),
                     "static const char *FunctionNameResolver::resolve() [T = lobby::LobbyPlayer, "
                     "Method = &lobby::LobbyPlayer::on_kick_pressed]"},
        ResolverCase{"AnonymousNamespace", FunctionNameResolver::resolve<LocalWidget, &LocalWidget::on_toggled>(),
                     "static const char *FunctionNameResolver::resolve() [T = (anonymous namespace)::LocalWidget, "
                     "Method = &(anonymous namespace)::LocalWidget::on_toggled]"}),
    [](const testing::TestParamInfo<ResolverCase> &param_info) { return param_info.param.label; });

} // namespace
