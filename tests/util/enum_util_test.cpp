/*
 * Checks that EnumUtil::to_string gives an enumerator's declared name, or an empty string when a
 * value has none. It covers an unscoped enum with no fixed type, an int8 enum with MIN/MAX
 * aliases, a scoped int enum with negative values, an enum whose window is widened by an EnumRange
 * trait, and an enum in an anonymous namespace. Each case wraps the call in a closure so the
 * argument keeps its own enum type. The single parameterised test then compares the call's result
 * with the expected string.
 */
#include "util/enum_util.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace engine_errors {
// The engine's error enumeration has no fixed underlying type.
enum Error { OK = 0, FAILED = 1, ERR_UNAVAILABLE = 2, ERR_BUG = 47, ERR_PRINTER_ON_FIRE = 48 };
} // namespace engine_errors

namespace flatsync_like {
// Laid out as flatc writes it, including the trailing aliases.
enum GameRoomPlayerState : std::int8_t {
    GameRoomPlayerState_PlayerJoined = 0,
    GameRoomPlayerState_PlayerLeft = 1,
    GameRoomPlayerState_KickFailed = 9,
    // MIN and MAX repeat the values 0 and 9. PrefixedLastNotItsAlias expects 9 to print as
    // KickFailed, so an alias must never be the name given.
    GameRoomPlayerState_MIN = GameRoomPlayerState_PlayerJoined,
    GameRoomPlayerState_MAX = GameRoomPlayerState_KickFailed
};
} // namespace flatsync_like

// The cases expect a name at -128 and at 256, and none at -129 or 257. These enumerators sit on
// both sides of those edges.
enum class Offset : int { Lowest = -128, MinusOne = -1, Zero = 0, Highest = 256, BeyondWindow = 257 };

// With no trait, 1000 would lie past the edge where Offset's cases stop finding names.
enum class Distance : std::uint16_t { Far = 1000 };

// Bounds 990..1010 put Far at 1000 inside the searched window. OutsideWidenedWindow expects 60000
// to give an empty name.
template <> struct EnumRange<Distance> {
    static constexpr std::int64_t min = 990;
    static constexpr std::int64_t max = 1010;
};

namespace {

// 255 is the largest unsigned char, and the enum sits in an anonymous namespace.
enum LocalFlag : unsigned char { LocalOn = 255 };

// name_of defers the to_string call until the test body runs. label names the generated test.
struct EnumCase {
    std::string label;
    std::function<std::string()> name_of;
    std::string expected;
};

// gtest prints a parameter with PrintTo when a case fails. Printing only the label avoids dumping
// the std::function.
void PrintTo(const EnumCase &enum_case, std::ostream *out) {
    *out << enum_case.label;
}

class EnumUtilTest : public testing::TestWithParam<EnumCase> {};

TEST_P(EnumUtilTest, GivesTheDeclaredNameOrNothing) {
    EXPECT_EQ(GetParam().name_of(), GetParam().expected);
}

// Templating on E keeps the exact enum type for to_string. The value is captured by copy, so the
// closure outlives the argument.
template <typename E> std::function<std::string()> name_of(E value) {
    return [value] { return EnumUtil::to_string(value); };
}

INSTANTIATE_TEST_SUITE_P(
    Values, EnumUtilTest,
    testing::Values(EnumCase{"ErrorFirst", name_of(engine_errors::OK), "OK"},
                    EnumCase{"ErrorSecond", name_of(engine_errors::FAILED), "FAILED"},
                    EnumCase{"ErrorLast", name_of(engine_errors::ERR_PRINTER_ON_FIRE), "ERR_PRINTER_ON_FIRE"},
                    EnumCase{"ErrorInGap", name_of(static_cast<engine_errors::Error>(3)), ""},
                    EnumCase{"ErrorAfterLast", name_of(static_cast<engine_errors::Error>(49)), ""},
                    EnumCase{"ErrorLargestRepresentable", name_of(static_cast<engine_errors::Error>(63)), ""},
                    EnumCase{"PrefixedFirst", name_of(flatsync_like::GameRoomPlayerState_PlayerJoined),
                             "GameRoomPlayerState_PlayerJoined"},
                    EnumCase{"PrefixedLastNotItsAlias", name_of(flatsync_like::GameRoomPlayerState_MAX),
                             "GameRoomPlayerState_KickFailed"},
                    EnumCase{"PrefixedUnnamed", name_of(static_cast<flatsync_like::GameRoomPlayerState>(10)), ""},
                    EnumCase{"PrefixedNegative", name_of(static_cast<flatsync_like::GameRoomPlayerState>(-1)), ""},
                    EnumCase{"ScopedWindowStart", name_of(Offset::Lowest), "Lowest"},
                    EnumCase{"ScopedNegative", name_of(Offset::MinusOne), "MinusOne"},
                    EnumCase{"ScopedZero", name_of(Offset::Zero), "Zero"},
                    EnumCase{"ScopedWindowEnd", name_of(Offset::Highest), "Highest"},
                    EnumCase{"ScopedPastWindowEnd", name_of(Offset::BeyondWindow), ""},
                    EnumCase{"ScopedBeforeWindowStart", name_of(static_cast<Offset>(-129)), ""},
                    EnumCase{"ScopedUnnamed", name_of(static_cast<Offset>(5)), ""},
                    EnumCase{"WidenedByTrait", name_of(Distance::Far), "Far"},
                    EnumCase{"OutsideWidenedWindow", name_of(static_cast<Distance>(60000)), ""},
                    EnumCase{"AnonymousNamespaceTopOfUnderlyingType", name_of(LocalOn), "LocalOn"}),
    [](const testing::TestParamInfo<EnumCase> &param_info) { return param_info.param.label; });

} // namespace
